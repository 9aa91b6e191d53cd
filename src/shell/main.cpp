// The game's entry: the program on the SDL backend, run in the game's data folder (the folder it
// was started in when that holds the data, otherwise the installed data). Every battle is
// recorded into the replays folder; --replay FILE (or a replay file given alone, as a file
// manager opens it) plays one back instead, --replays starts at the replay browser.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/replay_browser.h"
#include "netplay/enet_link.h"
#include "netplay/online.h"
#include "netplay/online_screen.h"
#include "netplay/rollback.h"
#include "netplay/watch.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window_settings.h"
#include "replay/clip_export.h"
#include "replay/replay_record.h"
#include "replay/replay_shelf.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/error_log.h"
#include "shell/game_screens.h"
#include "shell/program.h"
#include "shell/user_files.h"

namespace {

// Printed for --help and after each refusal. Defaults and limits are written out here as text, so
// a change to kDefaultPort, kMaxInputDelay or a check in main has to be repeated here.
const char* const kUsage =
    "usage: vantorel [--replay FILE | FILE.vrp | --replays] [--keep-replays N] [--help]\n"
    "                [--version]\n"
    "       vantorel (--host [PORT] | --join ADDRESS[:PORT]) [--delay N] [--key WORD]\n"
    "                [--net-sim MS,PCT[,AT,FOR]] [--no-port-mapping]\n"
    "       vantorel --online [--lobby ADDRESS[:PORT]] [--port PORT]\n"
    "       vantorel (--watch ADDRESS[:PORT] | --lobby ADDRESS[:PORT] --watch [N])\n"
    "  --online          start at the online screen: host, join by code or address, quick\n"
    "                    match, players nearby (O on the title menu opens it too)\n"
    "  --lobby ADDRESS   the lobby the online screen meets through (port 7734 unless given),\n"
    "                    over the settings.cfg line \"lobby ADDRESS[:PORT]\"\n"
    "  --port PORT       the port the online screen hosts a match on (7733 unless given)\n"
    "  --host [PORT]     wait for one opponent to play online, over IPv4 and IPv6 (port\n"
    "                    7733 unless given); the home router is asked to forward the port\n"
    "                    for the match (UPnP or NAT-PMP) and the address it opens is shown\n"
    "  --no-port-mapping host without asking the router\n"
    "  --join ADDRESS    play online against the host at ADDRESS, a name, an IPv4 or an\n"
    "                    IPv6 address (port 7733 unless given: [IPv6]:PORT)\n"
    "  --delay N         frames of input delay online, 0 to 6 (default: the host chooses 1\n"
    "                    to 4 from the round trip it measures)\n"
    "  --key WORD        a word both players must give to be let in\n"
    "  --net-sim MS,PCT  try a bad network: each packet sent waits MS milliseconds (give or\n"
    "                    take a quarter) and PCT percent of the packets arriving are lost;\n"
    "                    ,AT,FOR also loses all that arrives from AT to AT+FOR ms after the start\n"
    "  --watch ADDRESS   watch the live match the host at ADDRESS plays (port 7733 unless\n"
    "                    given), a few seconds behind; its battle is recorded as the\n"
    "                    players' is; Escape leaves\n"
    "  --lobby ADDRESS --watch [N]  watch the Nth live match the lobby lists that plays\n"
    "                    this game's content (the first unless given; lobby port 7734)\n"
    "  --replay FILE     watch a recorded battle: P or Space pauses, Right steps a frame while\n"
    "                    paused, F plays four times as fast, S a quarter as fast, V saves a\n"
    "                    clip of what was watched into the replays folder, Escape leaves\n"
    "  FILE.vrp          a replay file given alone plays as --replay FILE does\n"
    "  --replays         start at the replay browser: the recorded battles, newest first, to\n"
    "                    watch, keep or delete (R on the title menu opens it too)\n"
    "  --keep-replays N  how many recorded fights the replays folder keeps (default 50;\n"
    "                    demonstrations keep their newest 10 apart, replays/kept is kept)\n"
    "  --version         print the game's version\n"
    "The game reads its data from the folder it is started in when that folder holds it,\n"
    "otherwise from the installed data; what it writes goes beside the data, or into\n"
    "$XDG_DATA_HOME/vantorel when the data folder is read-only.\n";

}  // namespace

// Works in three stages. The loop reads the options and checks each value by itself; the checks
// after it judge combinations, which cannot be settled sooner because options come in any order.
// Only then is the data folder entered, the backend installed and one starting point chosen. Up to
// the end of the checks, a refusal returns before any window or folder has been touched.
int main(int argc, char** argv) {
  std::string replay;
  OnlineOptions online;
  bool playOnline = false, noPortMapping = false;
  bool onlineScreenFirst = false, replaysFirst = false;
  std::string lobby;
  WatchOptions watch;
  bool watching = false;
  // Kept as text until the loop is over: with --lobby it is a position in the lobby's list,
  // without it a host's address.
  std::string watchWord;
  cli::Arguments args("vantorel", kUsage, argc, argv);
  auto bad = [&](const std::string& why) { return args.refuse(why); };
  while (args.next()) {
    // A copy, because value() and optionalValue() move the position and current() would then name
    // the value instead of the option.
    const std::string a = args.current();
    int done = 0;
    if (args.standard(done)) return done;
    std::string v;
    // Options whose value is required, so the missing one is refused in a single place. An option
    // left off this list would find v empty in its branch. --host and --watch are absent because
    // their value may be left out.
    const bool takesValue = a == "--replay" || a == "--join" || a == "--lobby" || a == "--port" ||
                            a == "--delay" || a == "--key" || a == "--net-sim" ||
                            a == "--keep-replays";
    if (takesValue && !args.value(v)) return args.refuseMissing();
    if (a == "--replay") {
      replay = v;
    } else if (a == "--host") {
      // Port mapping is on by default for a host; --no-port-mapping is applied after the loop, so
      // it works on either side of --host.
      playOnline = online.host = online.portMapping = true;
      online.port = kDefaultPort;
      // "--host 7800" sets 7800, "--host --delay 2" keeps the default port, and "--host abc" is
      // refused.
      if (args.optionalValue(v) && !cli::ParsePort(v, online.port))
        return bad("--host: a port is a number from 1 to 65535");
    } else if (a == "--join") {
      playOnline = true;
      if (!ParseAddress(v, online.address, online.port))
        return bad("--join: give ADDRESS or ADDRESS:PORT (port 1 to 65535)");
    } else if (a == "--replays") {
      replaysFirst = true;
    } else if (replay.empty() && IsReplayFile(a)) {
      replay = a;
    } else if (a == "--online") {
      onlineScreenFirst = true;
    } else if (a == "--watch") {
      watching = true;
      args.optionalValue(watchWord);
    } else if (a == "--lobby") {
      lobby = v;
      // Fills watch's address even when nothing is watched, which checks the text at once; the
      // online screen is given the text itself later on.
      if (lobby.size() > platform::kMaxLobbySetting ||
          !ParseLobbyAddress(lobby, watch.address, watch.port))
        return bad("--lobby: give ADDRESS or ADDRESS:PORT (port 1 to 65535)");
    } else if (a == "--port") {
      if (!cli::ParsePort(v, onlineScreen.matchPort))
        return bad("--port: a port is a number from 1 to 65535");
    } else if (a == "--delay") {
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // strtol reads "" as 0, hence the test for an empty value, and the test on end refuses "3x".
      // A number too big for long comes back as the largest one and fails the upper limit.
      if (v.empty() || *end != '\0' || n < 0 || n > kMaxInputDelay)
        return bad("--delay needs 0 to 6 frames");
      online.delay = int32_t(n);
    } else if (a == "--no-port-mapping") {
      noPortMapping = true;
    } else if (a == "--key") {
      online.key = v;
      if (online.key.empty()) return bad("--key needs a word");
    } else if (a == "--net-sim") {
      if (!ParseNetConditions(v, online.network))
        return bad("--net-sim: give MS,PCT (0 to 5000 milliseconds, 0 to 100 percent)");
    } else if (a == "--keep-replays") {
      char* end = nullptr;
      // The same parse as for --delay; 0 is accepted as a count.
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 0 || n > 100000)
        return bad("--keep-replays needs a count from 0 to 100000");
      replaySettings.keep = int32_t(n);
    } else {
      return args.refuseUnknown();
    }
  }
  // What only online play uses is refused elsewhere; --no-port-mapping also serves the online
  // screen's hosting.
  for (const std::string& only : cli::OnlineOnlyOptions())
    if (!playOnline && args.given(only) && !(only == "--no-port-mapping" && onlineScreenFirst))
      return bad(cli::OnlineOnlyRefusal(only));
  // Applied after the loop so that a later --host cannot turn the mapping back on.
  if (noPortMapping) online.portMapping = false;
  // The online screen has its own setting, since a match hosted from there does not go through the
  // OnlineOptions built here.
  onlineScreen.portMapping = !noPortMapping;
  if (watching) {
    watch.viaLobby = !lobby.empty();
    char* end = nullptr;
    // Without a lobby or a number, the first match is meant. strtol sets end only when both are
    // there, so the next check repeats that condition before it reads *end, which would otherwise
    // be null.
    const long n = !lobby.empty() && !watchWord.empty() ? std::strtol(watchWord.c_str(), &end, 10) : 1;
    // "3" is accepted; "0", "3a" and "65536" are refused.
    if (!lobby.empty() && !watchWord.empty() && (*end != '\0' || n < 1 || n > 65535))
      return bad("--lobby ... --watch: give N, the live match's number in the lobby's list");
    watch.nth = int32_t(n);
    // With no lobby to look in, the word has to be there and has to parse as the host's address.
    if (lobby.empty() && (watchWord.empty() || !ParseAddress(watchWord, watch.address, watch.port)))
      return bad("--watch: give the host's ADDRESS or ADDRESS:PORT (or --lobby ADDRESS)");
    if (playOnline || !replay.empty()) return bad("--watch cannot be given with --host, --join or --replay");
  }
  if (onlineScreenFirst && (playOnline || !replay.empty()))
    return bad("--online starts at the online screen: without --host, --join or --replay");
  if (replaysFirst && (onlineScreenFirst || playOnline || watching || !replay.empty()))
    return bad("--replays starts at the replay browser: without other screens or a replay");
  // Only --join fills online.address, so a host with an address means both options were given.
  if (online.host && !online.address.empty()) return bad("give one of --host and --join");
  if (playOnline && !replay.empty()) return bad("--replay cannot be given with --host or --join");
  online.network.seed = online.host ? 1 : 2;  // the two ends lose different packets
  // A replay named on the command line is where the user stands, not in the data folder.
  if (!replay.empty()) replay = std::filesystem::absolute(replay).string();
  // Has to come before the relative check for clist.cfg and before WritableFilePath is asked for
  // settings.cfg, as it may change the current folder and set where written files go.
  EnterDataFolder();
  // The window's own settings and screenshots live beside the other files the game writes.
  // A lost display ends the program at once: the battle's replay is written first, as a closed
  // window's end writes it.
  std::unique_ptr<platform::Backend> sdl =
      platform::makeSdlBackend({[] { return WritableFilePath("settings.cfg"); },
                                [] { return WritableFolder("screenshots"); },
                                [] {
                                  // The replay is finished before anything is printed, and a
                                  // failure to save goes to the log with its reason.
                                  std::string why;
                                  if (!FinishRunningReplay(why))
                                    LogError(("Replay not saved: " + why).c_str());
                                  std::fputs("vantorel: the display went away\n", stderr);
                                }});
  // Installed before the data check because ReportFailure shows its message box through the
  // backend.
  platform::installBackend(sdl.get());
  std::error_code ec;
  if (!std::filesystem::is_regular_file("clist.cfg", ec)) {
    ReportFailure("no game data: start the game in its data folder (one holding clist.cfg), "
                  "or install it");
    // sdl owns the backend and destroys it when main returns, so the installed pointer is
    // withdrawn first, here and at the normal end.
    platform::installBackend(nullptr);
    return kExitFailure;
  }
  // Resets the whole screens table before filling it, so the entries for the online menu and the
  // replay browser must be set after this call or they would be lost.
  InstallGameScreens();
  InstallReplayClips();
  screens.onlineMenu = OnlineMenu;
  screens.replayBrowser = ReplayBrowser;
  // --lobby wins over the settings file, which is read only when the option was not given.
  onlineScreen.lobby =
      lobby.empty() ? platform::readWindowSettings(WritableFilePath("settings.cfg")).lobby : lobby;
  int status = 0;
  if (replaysFirst) {
    // The replay browser first; backing out of it goes on to the title screen.
    replaySettings.target = ReplaySettings::Target::Folder;
    // Remains the exit status when StartUp fails; otherwise ContinueToTitle's result replaces it.
    status = 1;
    if (StartUp()) {
      // Called directly instead of from the title menu, which is why StartUp has to succeed first.
      ReplayBrowser();
      status = ContinueToTitle();
    }
  } else if (onlineScreenFirst) {
    // The online screen first; backing out of it goes on to the title screen.
    replaySettings.target = ReplaySettings::Target::Folder;
    // As for the replay browser: 1 stands unless StartUp succeeds.
    status = 1;
    if (StartUp()) {
      OnlineMenu();
      status = ContinueToTitle();  // ends at once when the window was closed
    }
  } else if (playOnline) {
    replaySettings.target = ReplaySettings::Target::Folder;
    // Reached only without a first screen, so the host or join options lead straight into the
    // match. The address, port, key and delay gathered by the loop travel in online.
    status = RunOnline(online);
  } else if (watching) {
    replaySettings.target = ReplaySettings::Target::Folder;
    // watch holds either the host's own address, or the lobby's with viaLobby set and nth saying
    // which match.
    status = RunWatch(watch);
  } else if (replay.empty()) {
    replaySettings.target = ReplaySettings::Target::Folder;
    // The plain start, with no replay, match or first screen asked for.
    status = WinMain();
  } else {
    // The path was made absolute before the folder changed, so it still names the user's file.
    // Unlike the other branches, this one leaves replaySettings.target as it was.
    status = WatchReplay(replay);
  }
  // Every starting point comes back here, so the backend is withdrawn once, while sdl is still
  // alive.
  platform::installBackend(nullptr);
  return status;
}
