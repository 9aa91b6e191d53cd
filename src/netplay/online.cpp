// The online match's screens: waiting, picking, fighting, and its end.
#include "netplay/online.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/music.h"
#include "battle/battle.h"
#include "battle/fight_steps.h"
#include "content/content_manifest.h"
#include "content/roster.h"
#include "frontend/character_select.h"
#include "frontend/title_menu.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "netplay/net_match.h"
#include "netplay/net_overlay.h"
#include "netplay/port_mapping.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/game_screens.h"
#include "shell/program.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kKeyYes = 0x15;  // Y
constexpr uint8_t kKeyNo = 0x31;   // N

// The match's clock is the wall clock, also under the headless backend, whose time runs as fast
// as its frames: the peer's silence and the network are timed in real milliseconds.
uint32_t now() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

bool flip() {
  return display.primary != nullptr && display.primary->Flip(nullptr, platform::DDFLIP_WAIT) == kOk;
}

// A screen of a few centred lines in the menu's mode and font; false when it cannot be shown.
bool showLines(const std::vector<std::string>& lines, const TextFont& font) {
  DDClearSurface(display.back);
  int32_t y = 200;
  for (const std::string& l : lines) {
    Put_Text(400, y, l.c_str(), 'c', font);
    y += 48;
  }
  return flip();
}

bool keyDown(uint8_t code) {
  return (input.keyState[code] & 0x80) != 0;
}

// Shows a message, cut into lines that fit, until a key is pressed (or a few seconds pass).
void tell(const std::string& message, const TextFont& font) {
  std::vector<std::string> lines = MessageLines(message);
  lines.push_back(kOnlineTexts[kPressAKey]);
  int32_t code = 0;
  for (int32_t i = 0; i < 400; ++i) {
    BeginFrame();
    showLines(lines, font);
    if (!FrameWait(code)) return;
    DIReadKeys();
    if (i > 20 && DIGetKey() != 0) return;
  }
}

struct Online {
  OnlineOptions options;
  NetMatch match;
  TextFont menuFont = {};
  TextFont battleFont = {};  // over the fight
  int32_t exitCode = 0;
  bool closed = false;
  // The home router's port, opened for the match's length (host, unless turned off).
  PortMapping mapping;
  uint32_t mappingSaid = 0;

  void openRouter(const char* program) {
    if (!options.host || !options.portMapping) return;
    PortMappingOptions o;
    o.port = options.port;
    mapping.Open(o);
    sayRouter(program);
  }
  // Each change of the router's port, said once.
  void sayRouter(const char* program) {
    if (mapping.changes() == mappingSaid) return;
    mappingSaid = mapping.changes();
    const std::string text = PortMappingText(mapping.status());
    if (!text.empty()) std::fprintf(stderr, "%s: %s\n", program, text.c_str());
  }
  // A link the waiting screen met elsewhere: the match starts again on it.
  std::shared_ptr<EnetLink> handOver;
  bool handOverHosts = true;
  MatchPath handOverPath = MatchPath::Direct;

  // Waiting for the peer and the handshake; false when it ended (message shown) or Escape.
  bool wait() {
    if (!DDSwitchMode(800, 600, ModeSwitchCaller::Menu)) return false;
    const std::vector<std::string> doing =
        WaitingLines(options.host, options.address, options.port);
    while (match.phase() == NetMatch::Phase::Connecting ||
           match.phase() == NetMatch::Phase::Handshake) {
      BeginFrame();
      std::vector<std::string> lines = doing;
      sayRouter("vantorel");
      const std::vector<std::string> router = PortMappingLines(mapping.status());
      lines.insert(lines.end(), router.begin(), router.end());
      if (options.link) lines.push_back(ConnectedLine(options.path));
      lines.push_back(kOnlineTexts[kEscapeGivesUp]);
      // The last joiner refused, and why, under the waiting text (as much as fits).
      std::vector<std::string> note = MessageLines(match.waitingNote());
      const size_t most = 4 - router.size();
      if (note.size() > most) {
        note.resize(most);
        note.back() += "...";
      }
      lines.insert(lines.end(), note.begin(), note.end());
      if (options.waitingScreen) {
        bool hosting = true;
        MatchPath path = MatchPath::Direct;
        const bool staying =
            options.waitingScreen(match.waitingNote(), handOver, hosting, path);
        flip();
        if (!staying) {
          match.Leave(ByeReason::Left, "you gave up waiting");
          return false;
        }
        if (handOver) {
          handOverHosts = hosting;
          handOverPath = path;
          match.Leave(ByeReason::Left, "");
          return false;
        }
      } else {
        showLines(lines, menuFont);
      }
      if (!FrameWait(exitCode)) {
        closed = true;
        return false;
      }
      DIReadKeys();
      if (keyDown(DIK_ESCAPE)) {
        match.Leave(ByeReason::Left, "you gave up waiting");
        return false;
      }
    }
    // Met through a lobby: the way the two are connected, for a moment before the picks.
    for (int32_t f = 0; options.link && f < kConnectedShownFrames &&
                        match.phase() == NetMatch::Phase::Picking;
         ++f) {
      BeginFrame();
      showLines({ConnectedLine(options.path)}, menuFont);
      if (!FrameWait(exitCode)) {
        closed = true;
        return false;
      }
    }
    return match.phase() == NetMatch::Phase::Picking;
  }

  int32_t lastPick[2] = {-1, -1};  // this player's pick of the last round, at its side

  // Each side picks its own fighter on character select; then both picks are known.
  bool pick(int32_t& left, int32_t& right) {
    // Each player's cursor starts on their last pick of the match (box 0 at first), so a
    // player whose time runs out keeps their fighter.
    // The player picks with player one's keys on either side.
    const int32_t humans = options.host ? 1 : 2;
    const int32_t result = CharacterSelectFrom(humans, 1, lastPick[0], lastPick[1], true);
    if (match.phase() == NetMatch::Phase::Ended) return false;
    if (result == 0) {
      match.Leave(ByeReason::Left, "you left the match");
      return false;
    }
    const int32_t mine = options.host ? character1 : character2;
    lastPick[options.host ? 0 : 1] = mine;
    match.Pick(mine);
    if (!DDSwitchMode(800, 600, ModeSwitchCaller::Menu)) return false;
    while (!match.Picks(left, right)) {
      if (match.phase() == NetMatch::Phase::Ended) return false;
      BeginFrame();
      if (match.interrupted())
        showLines({kOnlineTexts[kConnectionInterrupted], GivingUpLine(match.lostInMs(now())),
                   kOnlineTexts[kEscapeLeaves]},
                  menuFont);
      else
        showLines({kOnlineTexts[kWaitingForThe], kOnlineTexts[kOpponentsPick],
                   kOnlineTexts[kEscapeLeaves]},
                  menuFont);
      if (!FrameWait(exitCode)) {
        closed = true;
        return false;
      }
      DIReadKeys();
      if (keyDown(DIK_ESCAPE)) {
        match.Leave(ByeReason::Left, "you left the match");
        return false;
      }
    }
    return true;
  }

  // The network panel (F3), kept from one battle to the next.
  bool showNet = false;
  bool netKeyWasDown = false;

  // How the last battle went, from both sides' true inputs run again from its start.
  OnlineBattleResult last;
  // The computer's choices each side keeps into the next battle.
  ComputerChoices choices[2] = {};

  // One battle with rollback; false when the match ended during it. Headless: a frame is drawn
  // and flipped only when the battle stepped, so frames flipped count the battle's frames, and
  // the network is waited on between.
  bool battle(int32_t left, int32_t right, int32_t round, bool headless) {
    FightSetup setup;
    setup.first = left;
    setup.second = right;
    setup.humans = 3;
    setup.random = SeededRandom(match.seed() + uint32_t(round));
    setup.computer[0] = choices[0];
    setup.computer[1] = choices[1];
    setup.music = FightSetup::Music::Optional;
    auto fight = std::make_unique<Fight>();
    if (fight->Start(setup, fights.battleEffects) != FightStart::Started) return false;
    ReplayRecorder recorder;
    recorder.Begin(left, right, 3, setup.random, fight->loadingFrom(), match.date());
    recorder.SetComputer(setup.computer[0], setup.computer[1]);
    recorder.SetMode(ReplayMode::Online);
    const Fight& played = *fight;
    match.BeginBattle(fight->state,
                      [&played](BattleState& s, const FrameInput& in, FrameEvents& ev) {
                        return played.StepState(s, in, ev);
                      });
    match.WatchBattle(left, right, round, setup.random, setup.computer);
    // Each player is alone at their machine: they play with player one's keys and the first
    // joystick, whichever side their fighter is on.
    int32_t keys[kKeyBindings] = {};
    ReadKeyCodes(kPlayerKeyFiles[0], keys, kKeyBindings);
    bool asking = false, running = true;
    RollbackSecond rolledBack;
    while (running && match.phase() == NetMatch::Phase::Battle) {
      BeginFrame();
      DIReadKeys();
      const bool netKey = keyDown(kNetOverlayKey);
      if (netKey && !netKeyWasDown) showNet = !showNet;
      netKeyWasDown = netKey;
      if (!asking && keyDown(DIK_ESCAPE)) asking = true;
      if (asking && keyDown(kKeyYes)) {
        match.Leave(ByeReason::Left, "you left the match");
        break;
      }
      if (asking && keyDown(kKeyNo)) asking = false;
      const bool inFight = fight->NextPhase(match.rollback()->state()) == BattlePhase::Fight;
      const SideInput local = inFight ? ReadSideInput(keys, 1) : IdleInput();
      FrameEvents events;
      bool stepped = false;
      running = match.BattleFrame(local, now(), events, stepped);
      if (headless && !stepped) {
        match.Poll(now(), 2);
        continue;
      }
      const BattleState& s = match.rollback()->state();
      if (stepped) PlayFrameEvents(events, s);
      if (stepped) rolledBack.Frame(match.rollback()->resimulated());
      if (fights.draw && !fight->Draw(s)) break;
      // Headless battles draw the battle alone, as its replay does.
      if (!headless) {
        NetFigures figures;
        figures.roundTripMs = match.roundTripMs();
        figures.delay = match.delay();
        figures.rollbackFrames = rolledBack.frames();
        figures.lost = match.packetsLost();
        figures.path = MatchPathName(options.path);
        DrawNetOverlay(display.back, figures, showNet,
                       int32_t(match.rollback()->frame()) < kNetHintFrames);
      }
      if (asking) Put_Text(160, 60, kOnlineTexts[kLeaveTheMatch], 'c', battleFont);
      if (match.interrupted()) {
        Put_Text(160, 90, kOnlineTexts[kConnectionInterrupted], 'c', battleFont);
        Put_Text(160, 110, GivingUpLine(match.lostInMs(now())).c_str(), 'c', battleFont);
      }
      if (!flip()) break;
      if (!FrameWait(exitCode)) {
        closed = true;
        match.Leave(ByeReason::Closed, "the window was closed");
        break;
      }
    }
    // The battle is over here: go on sending and hearing until every frame of it is confirmed
    // on this side and the peer has all of this side's inputs (two seconds at most), so both
    // record the same frames.
    for (const uint32_t until = now() + 2000; match.phase() == NetMatch::Phase::Battle &&
                                              int32_t(until - now()) > 0 && !match.Settled();) {
      if (!headless) BeginFrame();
      FrameEvents events;
      bool stepped = false;
      match.BattleFrame(IdleInput(), now(), events, stepped);
      if (headless) {
        match.Poll(now(), 5);
      } else if (!FrameWait(exitCode)) {
        break;
      }
    }
    DMStopMusic();
    // Both sides record what both confirmed: the two replays are the same.
    const std::vector<FrameInput> inputs = match.ReplayInputs();
    auto again = std::make_unique<BattleState>(fight->state);
    last = {};
    for (size_t f = 0; f < inputs.size() && !last.finished; ++f) {
      FrameEvents ev;
      const bool more = fight->StepState(*again, inputs[f], ev);
      recorder.Frame(inputs[f], *again);
      last.frames = int32_t(f + 1);
      last.finished = !more;
    }
    choices[0] = KeptChoices(*again, 0);
    choices[1] = KeptChoices(*again, 1);
    last.life1 = again->warriors[0].status.life;
    last.life2 = again->warriors[1].status.life;
    if (last.finished && last.life1 != last.life2) last.result = last.life1 > last.life2 ? 1 : 2;
    std::string why;
    recorder.Finish(why);
    const bool ok = match.phase() == NetMatch::Phase::Battle;
    match.EndBattle();
    return ok;
  }
};

// The match's settings; false with the reason in error when the cryptography cannot start.
bool matchConfig(const OnlineOptions& options, MatchConfig& config, std::string& error) {
  if (!StartCrypto(error)) return false;
  config.host = options.host;
  config.port = options.port;
  config.address = options.address;
  config.key = options.key;
  config.delay = options.delay;
  config.network = options.network;
  config.link = options.link;
  // The content both machines must share: the roster and every file under chars/, stages/ and
  // effects/ (each file hashed once a run).
  config.manifest = MatchManifest();
  config.fingerprint = ManifestDigest(config.manifest);
  // The nonce is drawn when the match starts; the seed, unless given, from the same source
  // (never the battle's generator, which both machines run alike).
  config.seed = options.seed.value_or(randombytes_random());
  config.date = int64_t(std::time(nullptr));
  return true;
}

}  // namespace

std::vector<std::string> WaitingLines(bool host, const std::string& address, uint16_t port) {
  const std::string portLine = "PORT " + std::to_string(port);
  if (host) return {kOnlineTexts[kWaitingFor], kOnlineTexts[kAnOpponentOn], portLine};
  return {kOnlineTexts[kConnectingTo], address, portLine};
}

std::string ConnectedLine(MatchPath path) {
  return std::string("CONNECTED: ") + MatchPathName(path);
}

std::string GivingUpLine(uint32_t ms) {
  return "GIVING UP IN " + std::to_string(ms / 1000 + (ms % 1000 != 0 ? 1 : 0));
}

// A message in capitals, cut into lines that fit the screen.
std::vector<std::string> MessageLines(const std::string& message) {
  std::vector<std::string> lines;
  std::string line, word;
  for (size_t i = 0; i <= message.size(); ++i) {
    if (i < message.size() && message[i] != ' ') {
      word += char(std::toupper(static_cast<unsigned char>(message[i])));
      continue;
    }
    if (!line.empty() && line.size() + 1 + word.size() > 22) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int RunOnline(const OnlineOptions& options) {
  if (!StartUp()) return 1;
  bool closed = false;
  int32_t exitCode = 0;
  std::string error;
  if (!PlayOnlineMatch(options, closed, exitCode, error)) {
    ShutDown();
    ReportFailure(error);
    return 1;
  }
  if (closed) {
    ShutDown();
    return exitCode;
  }
  // The match is over: the game goes on at its title screen.
  return ContinueToTitle();
}

bool PlayOnlineMatch(const OnlineOptions& first, bool& closed, int32_t& exitCode,
                     std::string& error) {
  auto online = std::make_unique<Online>();
  online->options = first;
  // Both read before any fight loads, so neither is a file a fight's replay stands on. The
  // battle's is only for texts over the fight: without it they are not shown.
  LoadTextFont(online->battleFont, kBattleTextFontPath, kBattleFontPath);
  if (!LoadTextFont(online->menuFont, kMenuTextFontPath, kMenuFontPath)) {
    Free_TextFont(online->battleFont);
    error = "the menu font could not be read";
    return false;
  }
  auto freeFonts = [&online] {
    Free_TextFont(online->menuFont);
    Free_TextFont(online->battleFont);
  };
  MatchConfig config;
  if (!matchConfig(online->options, config, error) || !online->match.Start(config, error)) {
    freeFonts();
    return false;
  }
  frameHook = [&online] {
    online->match.Poll(now(), 0);
    online->match.Heartbeat(now());
  };
  online->openRouter("vantorel");
  bool waited = online->wait();
  if (online->handOver) {
    // Met through the lobby while waiting here: the same screens on the lobby's link.
    auto met = std::make_unique<Online>();
    met->options = first;
    met->options.waitingScreen = nullptr;
    met->options.link = online->handOver;
    met->options.host = online->handOverHosts;
    met->options.path = online->handOverPath;
    met->menuFont = online->menuFont;
    met->battleFont = online->battleFont;
    online->menuFont = {};
    online->battleFont = {};
    online = std::move(met);
    config = {};
    if (!matchConfig(online->options, config, error) || !online->match.Start(config, error)) {
      frameHook = nullptr;
      freeFonts();
      return false;
    }
    waited = online->wait();
  }
  NetMatch& match = online->match;
  if (waited) {
    for (int32_t round = 0; match.phase() == NetMatch::Phase::Picking; ++round) {
      int32_t left = 0, right = 0;
      if (!online->pick(left, right)) break;
      if (!online->battle(left, right, round, false)) break;
    }
  }
  frameHook = nullptr;
  online->mapping.Close();
  const std::string message = match.endMessage();
  if (!online->closed && !message.empty() && DDSwitchMode(800, 600, ModeSwitchCaller::Menu))
    tell(message, online->menuFont);
  if (!message.empty()) std::fprintf(stderr, "vantorel: %s\n", message.c_str());
  freeFonts();
  closed = online->closed;
  exitCode = online->exitCode;
  return true;
}

bool PlayOnlineBattle(const OnlineOptions& options, int32_t left, int32_t right,
                      OnlineBattleResult& result, std::string& error) {
  result = {};
  auto online = std::make_unique<Online>();
  online->options = options;
  NetMatch& match = online->match;
  MatchConfig config;
  if (!matchConfig(options, config, error)) return false;
  config.followHostPicks = true;
  if (!match.Start(config, error)) return false;
  frameHook = [&match] { match.Poll(now(), 0); };
  online->openRouter("vantorel-sim");
  // Connecting and the handshake, then the host's choice of both fighters: each wait bounded.
  // Each joiner the host refuses is said as it happens.
  uint32_t refusalsSaid = 0;
  auto waitFor = [&](auto done, uint32_t ms) {
    for (const uint32_t until = now() + ms; !done() && int32_t(until - now()) > 0;) {
      match.Poll(now(), 10);
      match.Heartbeat(now());
      online->sayRouter("vantorel-sim");
      // The waiting side's own work (answering the local network); no link is handed over here.
      std::shared_ptr<EnetLink> none;
      bool hosting = true;
      MatchPath path = MatchPath::Direct;
      if (options.waitingScreen && !options.waitingScreen(match.waitingNote(), none, hosting, path))
        break;
      if (match.refusals() != refusalsSaid) {
        refusalsSaid = match.refusals();
        std::fprintf(stderr, "vantorel-sim: %s\n", match.waitingNote().c_str());
      }
    }
    return done();
  };
  const bool handshaken = waitFor(
      [&] {
        return match.phase() != NetMatch::Phase::Connecting &&
               match.phase() != NetMatch::Phase::Handshake;
      },
      kConnectWaitMs);
  int32_t l = -1, r = -1;
  const int32_t delay =
      handshaken && match.phase() == NetMatch::Phase::Picking ? match.delay() : -1;
  if (handshaken && match.phase() == NetMatch::Phase::Picking) {
    if (options.host) match.Choose(left, right);
    if (waitFor([&] { return match.Picks(l, r) || match.phase() == NetMatch::Phase::Ended; },
                kConnectWaitMs) &&
        match.Picks(l, r)) {
      online->battle(l, r, 0, true);
      result = online->last;
    }
  }
  result.interruptions = match.interruptions();
  result.delay = delay;
  result.watchers = match.watcherCounts();
  result.streamed = match.watchStream().streamed();
  result.lobbyStreamed = match.watchStream().lobbyStreamed();
  result.message = match.endMessage();
  if (match.phase() != NetMatch::Phase::Ended) {
    if (!handshaken)
      result.message = !options.host               ? "the host did not answer"
                       : match.waitingNote().empty() ? "no opponent came"
                                                     : "no opponent came (" + match.waitingNote() + ")";
    else if (l < 0 || r < 0)
      result.message = "the host did not choose the fighters";
    match.Leave(ByeReason::Left, result.message);
  }
  frameHook = nullptr;
  online->sayRouter("vantorel-sim");
  online->mapping.Close();
  return true;
}
