// The simulator: arguments, key scripts applied to the headless backend, trace and frame files.
#include "sim.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/content_manifest.h"
#include "content/roster.h"
#include "input/key_files.h"
#include "key_script.h"
#include "netplay/discovery.h"
#include "netplay/enet_link.h"
#include "netplay/lobby_client.h"
#include "netplay/online.h"
#include "netplay/online_screen.h"
#include "netplay/port_mapping.h"
#include "netplay/rollback.h"
#include "platform/paths.h"
#include "replay/clip_encoder.h"
#include "replay/clip_export.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "replay/replay_shelf.h"
#include "shell/command_line.h"
#include "shell/game_screens.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/user_files.h"
#include "trace.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// The whole word has to be a base 10 number within lo and hi, so "12x" fails because strtoll stops
// at the x. errno is cleared first because strtoll sets it on overflow but never resets it. On
// failure out keeps its old value, so a caller may preset a default.
bool wholeNumber(const std::string& word, int64_t lo, int64_t hi, int64_t& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Resolves against the current folder, so it must run before Run enters the data folder. An empty
// path stays empty, which callers read as "not given", and "-" stays as it is because the trace
// uses it for standard output.
std::string absolute(const std::string& path) {
  return path.empty() || path == "-" ? path : fs::absolute(path).string();
}

// Feeds the script's events to the backend: timed ones at once, frame ones as frames flip.
class Script {
 public:
  // Splits the events by clock. Frame numbers and milliseconds are sorted together by their bare
  // value, which does no harm because each list keeps its own ascending order after the split.
  explicit Script(std::vector<ScriptEvent> events) {
    // The sort is stable so that lines with the same time keep their order in the script: a "down"
    // followed by an "up" on one frame is applied in that order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.when < b.when; });
    for (ScriptEvent& e : events) (e.byFrame ? byFrame_ : byTime_).push_back(e);
  }
  // Hands over the whole timed list in one go, each event with its own time as the tick. It keeps
  // no position, so a second call would apply every timed event again; Run calls it once, before
  // the first frame.
  void applyTimed(platform::HeadlessBackend& b) const {
    for (const ScriptEvent& e : byTime_) apply(b, e, e.when);
  }
  // Everything due once `frames` frames have flipped.
  void applyFrames(platform::HeadlessBackend& b, int32_t frames) {
    // Each frame event is applied once, since next_ only moves forward. With events at 0, 5 and 5,
    // a call with 0 applies the first and a call with 5 applies the other two. The time is widened
    // to 64 bits so that a huge frame number is not compared as a negative one.
    while (next_ < byFrame_.size() && int64_t(byFrame_[next_].when) <= frames)
      apply(b, byFrame_[next_++], b.tickCount());
  }

 private:
  static void apply(platform::HeadlessBackend& b, const ScriptEvent& e, uint32_t at) {
    // A reading is held without end, so the previous one for this joystick is released at the same
    // tick before the new one begins.
    if (e.joystick) {
      b.releaseJoystick(e.joystickId, at);
      b.holdJoystick(e.joystickId, e.reading, at, platform::HeadlessBackend::kForever);
    } else if (e.down) {
      // The key stays down until a later "up" event for the same code releases it.
      b.holdKey(e.code, at, platform::HeadlessBackend::kForever);
    } else {
      b.releaseKey(e.code, at);
    }
  }
  std::vector<ScriptEvent> byTime_, byFrame_;
  // Index of the first event in byFrame_ that has not been applied yet.
  size_t next_ = 0;
};

// How long a side waits at the lobby for its opponent (a code's joiner, a quick match).
constexpr uint32_t kLobbyWaitMs = 120000;

// How long --nearby looks for a game on the local network.
constexpr uint32_t kNearbySearchMs = 10000;

// The first game that answers on the local network, as the address and port to join.
bool findNearby(OnlineOptions& online, std::string& error) {
  NearbySearch search;
  if (!search.Open(kNearbyBroadcast, kDiscoveryPort, error)) return false;
  // The remaining time is taken as a signed difference, so the wait survives the clock wrapping
  // past zero: with until at 5 and the clock at 4294967290 the difference is 11, still above zero.
  // The loop ends at the first answer or when the time is up.
  for (const uint32_t until = NearbyClockMs() + kNearbySearchMs;
       search.games().empty() && int32_t(until - NearbyClockMs()) > 0;)
    search.Poll(NearbyClockMs(), 50);
  if (search.games().empty()) {
    error = "no game on the local network answered";
    return false;
  }
  // Only the address and port are copied out, so the search and its list can go when the function
  // returns.
  const NearbyGame& g = search.games().front();
  online.address = g.address;
  online.port = g.answer.port;
  std::fprintf(stderr, "vantorel-sim: found %s on the local network at %s:%u\n",
               g.answer.name.c_str(), g.address.c_str(), unsigned(g.answer.port));
  return true;
}

// One online battle; the outcome as an offline --battle gives it, or why the match ended.
void playOnline(const Options& o, Outcome& outcome, std::string& error) {
  // A working copy: the link, role, path and address found below go into it and leave the caller's
  // options alone. Every failure in this function is told through outcome.status and error, and
  // Run still returns true for it.
  OnlineOptions online = o.online;
  std::unique_ptr<PortMapping> mapping;
  if (o.viaLobby) {
    // Met through the lobby: the code, when hosting one, on a line of its own for whoever
    // passes it on; then the battle as a --host or --join one, on the link the lobby opened.
    // The request the online screen makes for the same way in.
    LobbyRequest request;
    if (!OnlineLobbyRequest(EndpointText(o.lobby.address, o.lobby.port), o.lobby.way,
                            CodeText(o.lobby.code), request, error)) {
      outcome.status = kStatusMatchEnded;
      return;
    }
    request.forceRelay = o.lobby.forceRelay;
    // The flush matters when standard output is a pipe or a file: the code would otherwise sit in
    // the buffer while MeetThroughLobby waits for the opponent who needs it.
    auto sayCode = [](const std::string& code) {
      std::printf("%s\n", code.c_str());
      std::fflush(stdout);
    };
    auto sayRouter = [](const std::string& text) {
      std::fprintf(stderr, "vantorel-sim: %s\n", text.c_str());
    };
    // The router's port, opened while waiting, is held for the match and closed after it.
    request.portMapping = online.portMapping;
    // The lobby request has taken over the wish for a port mapping, so it is cleared here to keep
    // the battle from asking for one of its own.
    online.portMapping = false;
    LobbyMeeting met;
    if (!MeetThroughLobby(request, kLobbyWaitMs, sayCode, sayRouter, met, error)) {
      outcome.status = kStatusMatchEnded;
      return;
    }
    // The meeting decides which side hosts, whatever way in was asked for. The lines after this
    // block read online.host, so they depend on it being set here.
    online.link = met.link;
    online.host = met.hosting;
    online.path = met.path;
    // Moved to the pointer declared at the top of the function so that the mapping outlives this
    // block and lasts until the battle has returned.
    mapping = std::move(met.mapping);
    std::fprintf(stderr, "vantorel-sim: met through the lobby: %s, %s\n",
                 online.host ? "hosting" : "joining", MatchPathWords(met.path));
  }
  // Both variables are declared outside the callback because it captures them by reference and is
  // called while PlayOnlineBattle runs, so they have to live until that call returns.
  NearbyAnswerer nearby;
  bool opened = false;
  if (o.answerNearby) {
    // Answers while the host waits; a port another game holds leaves it unfound, as on screen.
    online.waitingScreen = [&](const std::string&, std::shared_ptr<EnetLink>&, bool&, MatchPath&) {
      std::string why;
      if (!opened) {
        // Set before the attempt, so a failed Open is tried and reported once instead of on each
        // call.
        opened = true;
        if (!nearby.Open(kDiscoveryPort, {online.port, kProtocolVersion, ThisMachineName()}, why))
          std::fprintf(stderr, "vantorel-sim: not found on the local network: %s\n", why.c_str());
      }
      nearby.Poll(NearbyClockMs());
      return true;
    };
  }
  if (o.joinNearby && !findNearby(online, error)) {
    outcome.status = kStatusMatchEnded;
    return;
  }
  // Doubling the seed leaves the lowest bit free to tell the sides apart: seed 5 gives 10 on the
  // host and 11 on the other end. This has to come after the lobby block, which may change
  // online.host.
  online.network.seed = o.seed * 2 + (online.host ? 0u : 1u);  // the ends lose different packets
  online.seed = o.seed;
  OnlineBattleResult r;
  if (!PlayOnlineBattle(online, o.character1, o.character2, r, error)) {
    outcome.status = kStatusMatchEnded;
    return;
  }
  const EnetLink::WatcherCounts& w = r.watchers;
  // Quiet unless someone watched, was refused or frames went to the lobby, so an ordinary match
  // prints no line about watchers.
  if (w.watched + w.refused > 0 || r.lobbyStreamed > 0)
    std::fprintf(stderr,
                 "vantorel-sim: watchers %u (refused %u, dropped %u, %u of their messages "
                 "ignored); frames streamed %u, to the lobby %u\n",
                 w.watched, w.refused, w.dropped, w.ignored, r.streamed, r.lobbyStreamed);
  if (r.delay >= 0)
    std::fprintf(stderr, "vantorel-sim: input delay %d frame%s\n", r.delay, r.delay == 1 ? "" : "s");
  if (r.interruptions > 0)
    std::fprintf(stderr, "vantorel-sim: the connection was interrupted %d time%s%s\n",
                 r.interruptions, r.interruptions == 1 ? "" : "s",
                 r.finished ? "; the battle held and went on" : "");
  outcome.result = r.result;
  outcome.frames = r.frames;
  outcome.life1 = r.life1;
  outcome.life2 = r.life2;
  // The frame limit is tested first. Run's onPresent sets stopped while the battle is being
  // played, and a battle cut off that way may also be unfinished, yet it should report
  // kStatusStopped and leave error empty.
  if (outcome.stopped) {
    outcome.status = kStatusStopped;
  } else if (!r.finished) {
    outcome.status = kStatusMatchEnded;
    // The error is filled in though Run returns true. main prints it and, for kStatusMatchEnded,
    // repeats it as the "message" of the summary.
    error = r.message.empty() ? "the match ended before the battle" : r.message;
  } else {
    outcome.status = r.result;
  }
}

}  // namespace

// The text ends in a newline, and main prints it as it stands. Ports, the scale range and the
// defaults are written out by hand here, so a change to the constants that ParseArguments uses
// needs the same change in this text.
const char* Usage() {
  return "usage: vantorel-sim [--data DIR] [--seed N] [--keys FILE] [--max-frames N]\n"
         "                    [--trace FILE] [--frames DIR [--every K]]\n"
         "                    [--player walk-punch|guard-punch|jump-kick] [--record FILE]\n"
         "                    (--battle C1 C2 HUMANS | --training C1 C2 | --program |\n"
         "                     --replay FILE | FILE.vrp)\n"
         "       vantorel-sim [--data DIR] --replay FILE --video OUT [--from S] [--to E]\n"
         "                    [--scale N]\n"
         "  makes the replay (from S to E seconds; by default all of it) into a clip with its\n"
         "  sound and music: OUT ending in .webm (VP9 and Opus) or .mp4 (H.264 and AAC), each\n"
         "  pixel N by N (1 to 4, default 2)\n"
         "       vantorel-sim [options] (--host [PORT] [--answer-nearby] --battle C1 C2 |\n"
         "                    --join ADDRESS[:PORT] | --nearby)\n"
         "                    [--delay N] [--key WORD] [--net-sim MS,PCT[,AT,FOR]]\n"
         "                    [--port-mapping]\n"
         "       vantorel-sim [options] --lobby ADDRESS[:PORT] (--host-code | --code CODE |\n"
         "                    --quick) [--relay] [--battle C1 C2] [--delay N] [--key WORD]\n"
         "                    [--port-mapping]\n"
         "  online, the host is the left side and chooses both fighters and the seed; each\n"
         "  side's key script plays its own fighter with player one's keys; through a lobby\n"
         "  (default port 7734) the side it makes host does, and --host-code prints the code\n"
         "  on a line of its own to standard output; --port-mapping: the host asks its router\n"
         "  to forward the port (UPnP, else NAT-PMP) and says so (through a lobby, while it\n"
         "  waits there); a lobby's match says which way it came: local, direct, opened port,\n"
         "  punched or relayed; --answer-nearby: the host answers games on the local network\n"
         "  that look for one (UDP port 7735); --nearby joins the first that answers\n"
         "       vantorel-sim [options] (--lobby ADDRESS[:PORT] --watch [N] |\n"
         "                    --watch ADDRESS[:PORT]) [--record FILE]\n"
         "  watches a live match (the Nth the lobby lists that plays this content, or the\n"
         "  one at a host) from its start and prints its battle's summary\n"
         "       vantorel-sim --help | --version\n"
         "  --host waits on port 7733 unless given; a replay file given alone plays as\n"
         "  --replay FILE does\n";
}

// Works in two passes. The loop reads the words and checks each value alone; the tests after it
// check combinations, so options may come in any order. On failure o may already be partly filled
// in, and error holds the reason.
bool ParseArguments(const std::vector<std::string>& args, Options& o, std::string& error) {
  bool everyGiven = false, humansGiven = false, onlineGiven = false, lobbyWayGiven = false;
  std::string watchWord;  // --watch's N or ADDRESS[:PORT]
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word whatever it looks like, so "--trace -" works, and "--data --seed" takes
    // "--seed" as the folder. Advancing i here keeps the loop from reading the value as an option.
    auto take = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // The text in what completes the message, as in: --seed: "x" is not a number from 0 to
    // 4294967295.
    auto takeNumber = [&](const char* what, int64_t lo, int64_t hi, int64_t& out) {
      std::string word;
      if (!take(word)) return false;
      if (!wholeNumber(word, lo, hi, out)) {
        error = a + ": \"" + word + "\" is not " + what;
        return false;
      }
      return true;
    };
    // Any second mode is refused, even the same one given twice. --join, --nearby and a bare
    // replay file go through here too, so they exclude the others in the same way.
    auto setMode = [&](Mode m) {
      if (o.mode != Mode::None) {
        error = "give only one of --battle, --training, --program, --replay and --watch";
        return false;
      }
      o.mode = m;
      return true;
    };
    int64_t v = 0;
    // Help and version return at once, so the words after them are not read and the combination
    // checks are skipped. The mode may then still be None, and main answers both before it would
    // call Run.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return true;
    } else if (a == "--version") {
      o.version = true;
      return true;
    } else if (a == "--data") {
      if (!take(o.data)) return false;
    } else if (a == "--keys") {
      if (!take(o.keys)) return false;
    } else if (a == "--trace") {
      if (!take(o.trace)) return false;
    } else if (a == "--frames") {
      if (!take(o.frames)) return false;
    } else if (a == "--seed") {
      if (!takeNumber("a number from 0 to 4294967295", 0, 0xFFFFFFFFll, v)) return false;
      o.seed = uint32_t(v);
    } else if (a == "--max-frames") {
      if (!takeNumber("a frame count of 1 or more", 1, 0x7FFFFFFF, v)) return false;
      o.maxFrames = int32_t(v);
    } else if (a == "--every") {
      if (!takeNumber("a frame count of 1 or more", 1, 0x7FFFFFFF, v)) return false;
      o.every = int32_t(v);
      everyGiven = true;
    } else if (a == "--battle" || a == "--training") {
      if (!setMode(a == "--battle" ? Mode::Battle : Mode::Training)) return false;
      // Only the roster's capacity can be checked here. How many characters there really are is
      // known after start-up, so Run tests both indexes again.
      if (!takeNumber("a roster index", 0, kRosterCapacity - 1, v)) return false;
      o.character1 = int32_t(v);
      if (!takeNumber("a roster index", 0, kRosterCapacity - 1, v)) return false;
      o.character2 = int32_t(v);
      // HUMANS, which an online battle has no use for.
      if (o.mode == Mode::Battle && i + 1 < args.size() && !args[i + 1].empty() &&
          args[i + 1][0] != '-') {
        // A word that does not begin with "-" must be the humans code, so "--battle 0 1 fight.vrp"
        // is an error and not a battle followed by a file. Whether HUMANS was needed at all is
        // settled after the loop, once --host and --lobby are known.
        if (!takeNumber("a humans code from 0 to 3", 0, 3, v)) return false;
        o.humans = int32_t(v);
        humansGiven = true;
      }
    } else if (a == "--host") {
      // The port may be left out, as the game's --host takes it.
      o.online.host = true;
      // The default goes in first and is replaced only when a port follows. The ++i in the test
      // below is reached only if the next word exists, is not empty and does not begin with "-",
      // so a following option is not swallowed.
      o.online.port = kDefaultPort;
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
          !cli::ParsePort(args[++i], o.online.port)) {
        error = "--host: a port is a number from 1 to 65535";
        return false;
      }
    } else if (a == "--join") {
      std::string word;
      if (!setMode(Mode::Join) || !take(word)) return false;
      if (!ParseAddress(word, o.online.address, o.online.port)) {
        error = "--join: give ADDRESS or ADDRESS:PORT (port 1 to 65535)";
        return false;
      }
    } else if (a == "--nearby") {
      if (!setMode(Mode::Join)) return false;
      o.joinNearby = true;
    } else if (a == "--answer-nearby") {
      o.answerNearby = true;
    } else if (a == "--lobby") {
      std::string word;
      if (!take(word)) return false;
      if (!ParseLobbyAddress(word, o.lobby.address, o.lobby.port)) {
        error = "--lobby: give ADDRESS or ADDRESS:PORT (port 1 to 65535)";
        return false;
      }
      o.viaLobby = true;
    } else if (a == "--host-code" || a == "--quick" || a == "--code") {
      if (lobbyWayGiven) {
        error = "give one of --host-code, --code and --quick";
        return false;
      }
      lobbyWayGiven = true;
      o.lobby.way = a == "--host-code" ? LobbyRequest::Way::HostCode
                    : a == "--quick"   ? LobbyRequest::Way::Quick
                                       : LobbyRequest::Way::JoinCode;
      std::string word;
      // A missing value and a malformed one end in the same message, because the text set by take
      // is overwritten.
      if (a == "--code" && (!take(word) || !ParseMatchCode(word, o.lobby.code))) {
        error = "--code: give the six letters of the match code";
        return false;
      }
    } else if (a == "--relay") {
      o.lobby.forceRelay = true;
    } else if (a == "--delay") {
      if (!takeNumber("a frame count from 0 to 6", 0, kMaxInputDelay, v)) return false;
      o.online.delay = int32_t(v);
    } else if (a == "--key") {
      if (!take(o.online.key)) return false;
    } else if (a == "--port-mapping") {
      o.online.portMapping = true;
    } else if (a == "--net-sim") {
      std::string word;
      if (!take(word)) return false;
      if (!ParseNetConditions(word, o.online.network)) {
        error =
            "--net-sim: give MS,PCT (0 to 5000 milliseconds, 0 to 100 percent), and for a cut "
            "AT,FOR (milliseconds)";
        return false;
      }
    } else if (a == "--player") {
      std::string word;
      if (!take(word)) return false;
      if (!SimplePlayerFromName(word, o.player)) {
        error = "--player: \"" + word + "\" is not walk-punch, guard-punch or jump-kick";
        return false;
      }
    } else if (a == "--record") {
      if (!take(o.record)) return false;
    } else if (a == "--replay") {
      if (!setMode(Mode::Replay) || !take(o.replay)) return false;
    } else if (a == "--video") {
      if (!take(o.video)) return false;
      // The ending is checked while parsing, so a wrong one is refused before any data or replay
      // is loaded.
      if (ClipContainer(o.video).empty()) {
        error = "--video: \"" + o.video + "\" does not end in .webm or .mp4";
        return false;
      }
    } else if (a == "--from" || a == "--to") {
      std::string word;
      if (!take(word)) return false;
      char* end = nullptr;
      const double seconds = std::strtod(word.c_str(), &end);
      // strtod also accepts "inf" and "nan", which isfinite turns away, and comparing end with the
      // end of the word refuses trailing text such as "2.5s".
      if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(seconds) ||
          seconds < 0) {
        error = a + ": \"" + word + "\" is not a time in seconds (0 or more, such as 2.5)";
        return false;
      }
      (a == "--from" ? o.videoFrom : o.videoTo) = seconds;
    } else if (a == "--scale") {
      if (!takeNumber("a scale from 1 to 4", 1, kClipMaxScale, v)) return false;
      o.videoScale = int32_t(v);
    } else if (a == "--watch") {
      if (!setMode(Mode::Watch)) return false;
      // The word is only kept here. It is a list number with --lobby and an address without it,
      // and --lobby may come later on the command line, so its meaning is decided after the loop.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) watchWord = args[++i];
    } else if (a == "--program") {
      if (!setMode(Mode::Program)) return false;
    } else if (IsReplayFile(a)) {
      // A replay file given alone plays as --replay FILE does.
      if (!setMode(Mode::Replay)) return false;
      o.replay = a;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  // Watching is checked by itself and returns before the rules for battles below. That is why
  // --record is accepted with --watch although the later test names only a battle and a join.
  if (o.mode == Mode::Watch) {
    int64_t n = 1;
    if (lobbyWayGiven || o.online.host || o.lobby.forceRelay) {
      error = "--watch watches: give it no --host, --host-code, --code, --quick or --relay";
      return false;
    }
    // Without a number n stays 1, the first match. The word is parsed only when there is one, so a
    // bare --watch is valid with --lobby, while without a lobby an address is required.
    if (o.viaLobby && !watchWord.empty() && !wholeNumber(watchWord, 1, 65535, n)) {
      error = "--lobby ... --watch: give N, the live match's number in the lobby's list (1 on)";
      return false;
    }
    if (!o.viaLobby &&
        (watchWord.empty() || !ParseAddress(watchWord, o.watch.address, o.watch.port))) {
      error = "--watch: give the host's ADDRESS or ADDRESS:PORT (or --lobby ADDRESS[:PORT])";
      return false;
    }
    o.watch.viaLobby = o.viaLobby;
    if (o.viaLobby) {
      o.watch.address = o.lobby.address;
      o.watch.port = o.lobby.port;
      o.watch.nth = int32_t(n);
    }
    return true;
  }
  // The two flags must agree: both set for a match through the lobby, neither set otherwise.
  // Either one alone is refused, with a message for whichever is missing.
  if (o.viaLobby != lobbyWayGiven) {
    error = o.viaLobby ? "--lobby needs one of --host-code, --code CODE and --quick"
                       : "--host-code, --code and --quick are for --lobby";
    return false;
  }
  if (o.lobby.forceRelay && !o.viaLobby) {
    error = "--relay is for --lobby";
    return false;
  }
  if (o.viaLobby && (o.online.host || (o.mode != Mode::None && o.mode != Mode::Battle))) {
    error = "--lobby plays a --battle C1 C2 through the lobby, without --host or --join";
    return false;
  }
  // Lets --battle be left out with --lobby by filling in characters 0 and 1. It has to come before
  // the test for a missing mode, which would refuse this case.
  if (o.viaLobby && o.mode == Mode::None) {
    o.mode = Mode::Battle;
    o.character1 = 0;
    o.character2 = 1;
  }
  if (o.mode == Mode::None) {
    error = "give one of --battle, --training, --program and --replay";
    return false;
  }
  // Unlike online below, this also counts a join. A joining side gives no --battle, so the rule on
  // HUMANS does not concern it, but it may use the options kept for online play.
  onlineGiven = o.online.host || o.mode == Mode::Join || o.viaLobby;
  if (o.online.host && o.mode != Mode::Battle) {
    error = "--host plays a --battle C1 C2";
    return false;
  }
  if (o.answerNearby && !o.online.host) {
    error = "--answer-nearby is for --host";
    return false;
  }
  const bool online = o.online.host || o.viaLobby;
  // One comparison refuses both wrong cases: an online battle with HUMANS (true and true) and an
  // offline one without (false and false).
  if (o.mode == Mode::Battle && humansGiven == online) {
    error = online ? (o.viaLobby ? "--lobby: give --battle C1 C2 without HUMANS"
                                 : "--host: give --battle C1 C2 without HUMANS")
                   : "--battle needs C1 C2 HUMANS";
    return false;
  }
  if (!onlineGiven) {
    // The words themselves are searched because the parsed options do not show whether a value was
    // given or is just the default.
    for (const std::string& only : cli::OnlineOnlyOptions())
      if (std::find(args.begin(), args.end(), only) != args.end()) {
        error = cli::OnlineOnlyRefusal(only);
        return false;
      }
  }
  if (o.player != SimplePlayer::None && (o.mode != Mode::Battle || o.humans != 1)) {
    error = "--player plays the first side of a --battle with HUMANS 1";
    return false;
  }
  if (!o.record.empty() && o.mode != Mode::Battle && o.mode != Mode::Join) {
    error = "--record records a --battle";
    return false;
  }
  if (everyGiven && o.frames.empty()) {
    error = "--every needs --frames";
    return false;
  }
  if (!o.video.empty() && o.mode != Mode::Replay) {
    error = "--video makes a clip of a --replay FILE";
    return false;
  }
  for (const char* only : {"--from", "--to", "--scale"})
    if (o.video.empty() && std::find(args.begin(), args.end(), only) != args.end()) {
      error = std::string(only) + " is for --video";
      return false;
    }
  // A negative time stands for "not given", so the order is checked only when both ends were
  // named. Equal times are refused too, as they would leave an empty clip.
  if (o.videoFrom >= 0 && o.videoTo >= 0 && o.videoFrom >= o.videoTo) {
    error = "--from must come before --to";
    return false;
  }
  return true;
}

namespace {

// --video: the replay's clip, the progress on standard error (one line kept up to date on a
// terminal, a line every tenth otherwise). False with the message when an argument does not fit
// the replay (its times, the clip's folder).
bool makeClip(const Options& o, const std::string& replayPath, const std::string& videoPath,
              platform::HeadlessBackend& backend, Outcome& outcome, std::string& error) {
  Replay replay;
  std::string why;
  // A replay that cannot be loaded is a result of the run, not a bad argument: the status and
  // summary carry it and the function returns true. Only false makes Run itself fail.
  if (!LoadReplay(replayPath, replay, why)) {
    outcome.status = kStatusReplayRefused;
    outcome.summary = "refused: " + why;
    return true;
  }
  char length[32];
  std::snprintf(length, sizeof length, "%.2f", ReplaySeconds(replay));
  const double last = ReplaySeconds(replay);
  // Times are taken to the frame: a time within half a frame of the end is the end.
  const double slack = kFrameMs / 2000.0;
  // The slack is half a frame in seconds: milliseconds over 1000, then halved. If a frame lasted
  // 20 ms it would be 0.01, so in a 10 second replay --from 9.995 would be refused as the end,
  // while --to 10.005 would still be accepted.
  if (o.videoFrom >= 0 && o.videoFrom + slack >= last) {
    error = "--from: the replay is " + std::string(length) + " seconds long";
    return false;
  }
  if (o.videoTo > last + slack) {
    error = "--to: the replay is " + std::string(length) + " seconds long";
    return false;
  }
  ClipRequest request;
  request.path = videoPath;
  request.from = o.videoFrom >= 0 ? ClipFrameAt(o.videoFrom) : 0;
  // The slack lets --to lie slightly past the end, so the frame is capped at the replay's last. A
  // time that was not given selects the start or the end of the replay.
  request.to = o.videoTo >= 0 ? std::min(ClipFrameAt(o.videoTo), replay.frames) : replay.frames;
  request.scale = o.videoScale;
  // Parsing has already refused equal times, but two different times less than a frame apart can
  // still give the same frame number.
  if (request.from >= request.to) {
    error = "--from and --to fall on the same frame: the clip would be empty";
    return false;
  }
  const fs::path folder = fs::path(videoPath).parent_path();
  // Tested before the export starts, so that a missing or read-only folder is reported as a bad
  // argument and not after encoding has begun. videoPath is already absolute, so it has a parent
  // folder.
  if (::access(folder.c_str(), W_OK) != 0) {
    error = "--video: cannot write in \"" + folder.string() + "\"";
    return false;
  }
  const bool terminal = ::isatty(2) != 0;
  int32_t shown = -1;
  request.progress = [&](uint32_t done, uint32_t total) {
    // The product is made in 64 bits because done * 100 would pass 32 bits from 42949673 frames
    // on.
    const int32_t percent = int32_t(uint64_t(done) * 100 / total);
    if (terminal) {
      // The same percentage is not drawn twice, except at the last frame, which must get through
      // to print the newline that ends the line.
      if (percent == shown && done != total) return;
      std::fprintf(stderr, "\rvantorel-sim: clip %3d%% (%u of %u frames)", percent, done, total);
      if (done == total) std::fputc('\n', stderr);
    } else {
      // Prints when the tens digit changes. Since -1 / 10 is 0 in C++, the starting value of shown
      // counts as the first tenth, so the first line usually comes at 10 percent and not at 0.
      if (percent / 10 == shown / 10 && done != total) return;
      std::fprintf(stderr, "vantorel-sim: clip %d%% (%u of %u frames)\n", percent, done, total);
    }
    shown = percent;
  };
  switch (ExportClip(replay, request, backend, fights, why)) {
    case ClipResult::Made:
      outcome.status = 0;
      outcome.summary = "clip: " + std::to_string(request.to - request.from) + " frames into " +
                        videoPath;
      break;
    case ClipResult::Refused:
      outcome.status = kStatusReplayRefused;
      outcome.summary = "refused: " + why;
      break;
    case ClipResult::Differs:
      outcome.status = kStatusReplayDiffers;
      outcome.summary = why;
      break;
    case ClipResult::Failed:
      // The progress line on a terminal has no newline until the last frame, so one is added to
      // keep the messages that follow off that line.
      if (terminal && shown >= 0) std::fputc('\n', stderr);
      outcome.status = 1;
      outcome.summary = "clip failed: " + why;
      break;
  }
  // This is the length of the range asked for, whatever the result was, and it replaces any count
  // that onPresent left during the export.
  outcome.frames = int32_t(request.to - request.from);
  return true;
}

}  // namespace

// Builds the whole file in memory, a 14 byte file header, a 40 byte info header and 24-bit pixels,
// and writes it in one go. Fields not set below stay zero from the vector's fill.
bool WriteFrameBmp(const std::string& path, const platform::Frame& f) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
  // 3) & ~3 = 16, while a width of 4 needs 12 and stays at 12.
  const int32_t rowBytes = (f.width * 3 + 3) & ~3;
  const uint32_t dataSize = uint32_t(rowBytes) * uint32_t(f.height);
  std::vector<uint8_t> b(54 + size_t(dataSize), 0);
  // Writes the bytes lowest first, as the format wants, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  // The pixels start at byte 54, after both headers; the 40 that follows is the size of the info
  // header.
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(f.width));
  put32(22, uint32_t(f.height));
  // One colour plane, and below it 24 bits a pixel. Both are 16-bit fields whose high byte is
  // already zero.
  b[26] = 1;
  b[28] = 24;
  put32(34, dataSize);
  for (int32_t y = 0; y < f.height; ++y) {
    // A positive height means the rows are stored bottom up, so y = 0 goes into the last row of
    // the file.
    uint8_t* row = &b[54 + size_t(f.height - 1 - y) * size_t(rowBytes)];
    for (int32_t x = 0; x < f.width; ++x) {
      uint16_t p = f.at(x, y);
      // 5 and 6 bits widened with their top bits repeated, so white stays white.
      uint8_t r = uint8_t((p >> 11) << 3 | (p >> 13));
      // Green 63 becomes 252 | 3 = 255, and green 32 becomes 128 | 2 = 130.
      uint8_t g = uint8_t(((p >> 5) & 0x3F) << 2 | ((p >> 9) & 0x3));
      uint8_t bl = uint8_t((p & 0x1F) << 3 | ((p >> 2) & 0x7));
      // The format stores the channels as blue, green, red.
      row[size_t(x) * 3 + 0] = bl;
      row[size_t(x) * 3 + 1] = g;
      row[size_t(x) * 3 + 2] = r;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

// Reads the inputs, puts the shared game state in place, runs one mode and puts the state back.
// False means the options could not be carried out, with the reason in error. A failed start-up, a
// refused replay or a lost match returns true and is told by outcome.status, sometimes with error
// filled in as well.
bool Run(const Options& o, Outcome& outcome, std::string& error) {
  outcome = {};
  std::vector<ScriptEvent> events;
  if (!o.keys.empty()) {
    // Opened while the current folder is still the one the user started in, like the paths made
    // absolute below.
    std::ifstream in(o.keys, std::ios::binary);
    if (!in) {
      error = "cannot read the key script \"" + o.keys + "\"";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    if (!ParseKeyScript(text.str(), events, why)) {
      error = o.keys + ": " + why;
      return false;
    }
  }
  // Files named on the command line are where the user stands, not in the data folder.
  const std::string tracePath = absolute(o.trace);
  const std::string recordPath = absolute(o.record);
  const std::string replayPath = absolute(o.replay);
  const std::string videoPath = absolute(o.video);
  const std::string framesDir = absolute(o.frames);
  if (!framesDir.empty()) {
    std::error_code ec;
    fs::create_directories(framesDir, ec);
    if (ec || !fs::is_directory(framesDir)) {
      error = "cannot make the frames folder \"" + o.frames + "\"";
      return false;
    }
  }
  std::FILE* trace = nullptr;
  if (tracePath == "-") {
    trace = stdout;
  } else if (!tracePath.empty()) {
    trace = std::fopen(tracePath.c_str(), "wb");
    if (trace == nullptr) {
      error = "cannot write the trace \"" + o.trace + "\"";
      return false;
    }
  }
  // Remembered so that the end of the function can go back to it, since the game reads its data
  // relative to the current folder.
  const fs::path startFolder = fs::current_path();
  if (!o.data.empty()) {
    std::error_code ec;
    fs::current_path(o.data, ec);
    if (ec) {
      error = "cannot enter the data folder \"" + o.data + "\"";
      // The trace is already open at this point, so this return has to close it. The returns up to
      // here come before the backend and the other shared state are installed, so there is nothing
      // else to undo.
      if (trace != nullptr && trace != stdout) std::fclose(trace);
      return false;
    }
  }

  // The installed data, or a read-only data folder, sends the files the game writes to the user's.
  if (o.installedData || ::access(".", W_OK) != 0) platform::setUserFolder(UserDataFolder());
  platform::HeadlessBackend backend;
  // The game gets a pointer to a local object, so it must be taken out again before this function
  // returns.
  platform::installBackend(&backend);
  SeedGameRandom(o.seed);
  seedFromClock = false;
  Script script(std::move(events));
  // onPresent first runs after a frame has flipped, so events for frame 0 have to be applied here
  // to be in place for the first one.
  script.applyTimed(backend);
  script.applyFrames(backend, 0);
  int32_t groundY = 180;  // where the floor is before any fight
  int32_t playerKeys[kKeyBindings] = {};
  // The key codes are read when the first fight comes into view, not here, because start-up has
  // not run yet.
  bool playerKeysRead = false;
  // The holds sent last time, so that only changes reach the backend.
  uint32_t playerHolds = 0;
  SimplePlayerScript player(o.player);
  // Runs after each flip. The lives, trace line and picture are taken before new input is applied,
  // so they show frame n as it was, and the input counts from what follows.
  backend.onPresent = [&](const platform::Frame& frame) {
    const int32_t n = backend.framesPresented();
    outcome.frames = n;
    // With no fight in view the lives are left alone, so the summary keeps the last ones seen
    // after the battle has gone.
    if (const BattleState* fight = fights.inView) {
      outcome.life1 = fight->warriors[0].status.life;
      outcome.life2 = fight->warriors[1].status.life;
    }
    if (trace != nullptr) {
      std::string line = TraceLine(n, currentScreen, fights.inView, groundY);
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), trace);
    }
    // With --every 3 this writes frame000003.bmp, frame000006.bmp and so on, numbered by frame and
    // not by picture.
    if (!framesDir.empty() && n % o.every == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame%06d.bmp", n);
      WriteFrameBmp((fs::path(framesDir) / name).string(), frame);
    }
    script.applyFrames(backend, n);
    if (o.player != SimplePlayer::None && fights.inView != nullptr) {
      if (!playerKeysRead) {
        ReadKeyCodes(kPlayerKeyFiles[0], playerKeys, kKeyBindings);
        playerKeysRead = true;
      }
      const uint32_t holds = player.Holds(*fights.inView, 0, n);
      for (int k = 0; k < 6; ++k) {
        const uint32_t bit = 1u << k;
        // Skips bits that did not change and actions without a key code. Going from holds 000101
        // to 000110 releases the key of bit 0, presses that of bit 1 and leaves bit 2 held.
        if ((holds & bit) == (playerHolds & bit) || playerKeys[k] <= 0) continue;
        const uint8_t code = uint8_t(playerKeys[k]);
        if ((holds & bit) != 0)
          backend.holdKey(code, backend.tickCount(), platform::HeadlessBackend::kForever);
        else
          backend.releaseKey(code, backend.tickCount());
      }
      playerHolds = holds;
    }
    // The flag makes sure the quit is posted once, though frames may still flip while the program
    // winds down. The modes below read it to report kStatusStopped.
    if (o.maxFrames > 0 && n >= o.maxFrames && !outcome.stopped) {
      outcome.stopped = true;
      backend.postQuit(0, backend.tickCount());
    }
    if (o.afterFrame) o.afterFrame(backend, n);
  };
  if (o.prepare) o.prepare(backend);

  bool ok = true;
  replaySettings = {};
  if (!recordPath.empty()) replaySettings = {ReplaySettings::Target::File, recordPath};
  if (o.mode == Mode::Program) replaySettings.target = ReplaySettings::Target::Folder;
  ForgetFights();
  // Pictures are made only for what looks at them: frame files and callers that read frames.
  const bool pictures = !framesDir.empty() || o.afterFrame != nullptr;
  fights.draw = pictures;
  backend.capturePictures = pictures;
  InstallGameScreens();
  switch (o.mode) {
    case Mode::Program:
      outcome.status = WinMain();
      break;
    case Mode::Replay: {
      // When start-up fails the break skips ShutDown, which is called only after a start-up that
      // succeeded. The clean-up after the switch still runs.
      if (!StartUp(false)) {
        error = "start-up failed: see VTLerrorlog.txt in the data folder";
        outcome.status = 1;
        break;
      }
      currentScreen = "battle";
      if (!videoPath.empty()) {
        ok = makeClip(o, replayPath, videoPath, backend, outcome, error);
        currentScreen = "none";
        ShutDown();
        break;
      }
      Replay replay;
      ReplayOutcome played;
      std::string why;
      // Frames are drawn and flipped only when they are traced or written out.
      const ReplayView view = {!tracePath.empty() || !framesDir.empty(), false};
      // A replay that does not load is never run, and both failures share the text in why. In that
      // case played keeps its initial values, and the result and lives below are taken from those.
      if (!LoadReplay(replayPath, replay, why) || !RunReplay(replay, view, fights, played, why)) {
        outcome.status = kStatusReplayRefused;
        outcome.summary = "refused: " + why;
      } else if (!played.reproduced) {
        outcome.status = kStatusReplayDiffers;
        outcome.summary = "differs from frame " + std::to_string(played.firstBad) + " of " +
                          std::to_string(replay.frames);
      } else {
        outcome.status = 0;
        outcome.summary = "reproduced: " + std::to_string(played.frames) + " frames, " +
                          std::to_string(replay.checks.size()) + " checksums, result " +
                          std::to_string(played.result);
      }
      outcome.result = played.result;
      // The lives the battle ended with, whether or not its frames were shown.
      outcome.life1 = played.life1;
      outcome.life2 = played.life2;
      // Without presenting, onPresent does not count the frames, so the number comes from the
      // replay; otherwise the count of flipped frames stands.
      if (!view.present) outcome.frames = int32_t(played.frames);
      currentScreen = "none";
      ShutDown();
      break;
    }
    case Mode::Watch: {
      if (!StartUp()) {
        error = "start-up failed: see VTLerrorlog.txt in the data folder";
        outcome.status = 1;
        break;
      }
      currentScreen = "battle";
      WatchResult r;
      if (!WatchMatch(o.watch, true, r, error)) {
        outcome.status = kStatusMatchEnded;
      } else {
        std::fprintf(stderr, "vantorel-sim: watched from frame 0, %u frame%s in hand at first\n",
                     r.backlog, r.backlog == 1 ? "" : "s");
        if (r.catchUps > 0)
          std::fprintf(stderr, "vantorel-sim: caught up on %d refresh%s\n", r.catchUps,
                       r.catchUps == 1 ? "" : "es");
        outcome.result = r.result;
        outcome.frames = r.frames;
        outcome.life1 = r.life1;
        outcome.life2 = r.life2;
        // A finished battle gives its result as the status, as an offline --battle does. For one
        // that did not finish, the error explains it while Run still returns true.
        outcome.status = r.finished ? r.result : kStatusMatchEnded;
        if (!r.finished) error = r.message.empty() ? "the battle did not end" : r.message;
      }
      currentScreen = "none";
      ShutDown();
      break;
    }
    case Mode::Join:
    case Mode::Battle:
    case Mode::Training:
      if (!StartUp()) {
        error = "start-up failed: see VTLerrorlog.txt in the data folder";
        outcome.status = 1;
        break;
      }
      // The roster is loaded now, so its real count is checked before either index is used.
      if (o.character1 >= roster.count || o.character2 >= roster.count) {
        error = "the roster has " + std::to_string(roster.count) + " characters (0 to " +
                std::to_string(roster.count - 1) + ")";
        // Sets the return value instead of returning, so that ShutDown and the clean-up below
        // still run.
        ok = false;
      } else if (o.online.host || o.mode == Mode::Join || o.viaLobby) {
        currentScreen = "battle";
        playOnline(o, outcome, error);
      } else if (o.mode == Mode::Battle) {
        currentScreen = "battle";
        outcome.result = RunBattle(o.character1, o.character2, o.humans, fights);
        // onPresent may have set stopped during RunBattle; a battle cut off by the frame limit
        // must not pass off its result as the status.
        outcome.status = outcome.stopped ? kStatusStopped : outcome.result;
      } else if (!screens.runTraining) {
        // The training screen is a hook that may be empty, so it is tested before it is called.
        error = "this build has no training screen yet";
        ok = false;
      } else {
        currentScreen = "training";
        screens.runTraining(o.character1, o.character2, 3);
        outcome.status = outcome.stopped ? kStatusStopped : 0;
      }
      currentScreen = "none";
      ShutDown();
      break;
    // ParseArguments lets this mode through only with --help or --version; for any other caller
    // nothing is played.
    case Mode::None:
      break;
  }
  // The callback captures locals of this function by reference and writes to the trace, so it is
  // removed before the file is closed and the locals go away. The rest puts the shared state back,
  // so that a later Run in the same process starts without this one's recording target, backend or
  // folders.
  backend.onPresent = nullptr;
  fights.draw = true;
  replaySettings = {};
  platform::installBackend(nullptr);
  if (trace != nullptr && trace != stdout) std::fclose(trace);
  platform::setUserFolder("");
  fs::current_path(startFolder);
  return ok;
}

}  // namespace sim
