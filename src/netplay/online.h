// vantorel --host / --join: an online match from the command line: the waiting screen, then
// rounds of character select (each player picks their own side) and battles run with rollback,
// until a player leaves or the connection ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netplay/enet_link.h"
#include "netplay/lobby_protocol.h"
#include "netplay/net_match.h"

struct OnlineOptions {
  bool host = false;
  uint16_t port = 0;
  std::string address;  // join
  std::string key;
  int32_t delay = kChooseDelay;  // --delay, or chosen from the round trip
  NetConditions network;         // --net-sim
  std::optional<uint32_t> seed;  // host: the battles' seed; otherwise a random one
  // A link already open (met through a lobby), the match's host as `host` says.
  std::shared_ptr<EnetLink> link;
  // Which way the link came (the network overlay's path, and the waiting screen's once met).
  MatchPath path = MatchPath::Direct;
  // host: ask the home router to forward the port for the match (UPnP IGD, else NAT-PMP)
  bool portMapping = false;
  // The online screen's host: draws its own waiting screen each frame the host waits (note: why
  // the last joiner was refused), and may give a link met meanwhile elsewhere (through the
  // lobby; hosting: whether this side hosts it; path: which way it came), which the match then runs on instead. False
  // when the player gave up (as Escape does). A headless battle calls it as it waits for its
  // peer too (a link given there is not taken).
  std::function<bool(const std::string& note, std::shared_ptr<EnetLink>& met, bool& hosting,
                     MatchPath& path)>
      waitingScreen;
};

// How a headless online battle went on this side, from both sides' true inputs.
struct OnlineBattleResult {
  bool finished = false;  // the battle ran to its end
  int32_t result = 0;     // as an offline battle's: 1 the left side won, 2 the right, 0 neither
  int32_t frames = 0;
  int32_t life1 = 0;
  int32_t life2 = 0;
  int32_t interruptions = 0;  // times the peer fell silent and the battle held
  int32_t delay = -1;         // the match's input delay, once the handshake was through
  std::string message;        // why the match ended early, if it did
  // Host: the spectators it had (at the host), the frames streamed to them and to a lobby's.
  EnetLink::WatcherCounts watchers;
  uint32_t streamed = 0;
  uint32_t lobbyStreamed = 0;
};

// Every fixed text of the online screens, in the text fonts: the 800 by 600 screens' in the
// menu's, those over the fight (the question, the interruption) in the battle's.
enum OnlineText {
  kWaitingFor,
  kAnOpponentOn,
  kConnectingTo,
  kEscapeGivesUp,
  kWaitingForThe,
  kOpponentsPick,
  kEscapeLeaves,
  kConnectionInterrupted,
  kPressAKey,
  kLeaveTheMatch,
  kOnlineTextCount
};
constexpr const char* kOnlineTexts[kOnlineTextCount] = {
    "WAITING FOR",     "AN OPPONENT ON",      "CONNECTING TO", "ESCAPE GIVES UP",
    "WAITING FOR THE", "OPPONENT'S PICK",     "ESCAPE LEAVES", "CONNECTION INTERRUPTED",
    "PRESS A KEY",     "LEAVE THE MATCH? Y N"};
// The texts the screens make: the waiting screen's lines (the host's port, or the address and
// port joined), the interrupted match's countdown ("GIVING UP IN 3", whole seconds rounded up)
// and a message cut into capital lines that fit the screen.
std::vector<std::string> WaitingLines(bool host, const std::string& address, uint16_t port);
std::string GivingUpLine(uint32_t ms);
// The waiting screen's line, once met through a lobby: "CONNECTED: PUNCHED".
std::string ConnectedLine(MatchPath path);
constexpr int32_t kConnectedShownFrames = 60;  // held that long once the match starts
std::vector<std::string> MessageLines(const std::string& message);

// How long a headless side waits for its peer to connect, and then for the fighters.
constexpr uint32_t kConnectWaitMs = 20000;

// Runs the whole program for the match; the process's exit status.
int RunOnline(const OnlineOptions& options);
// The match alone, after StartUp and before ShutDown (RunOnline's, and the online screen's):
// false with the reason in error when it could not start; closed (with the window's exit code)
// when the window was closed during it.
bool PlayOnlineMatch(const OnlineOptions& options, bool& closed, int32_t& exitCode,
                     std::string& error);

// Headless (after StartUp): one online battle with no screens but the battle's; the host
// chooses both fighters (left, right; the joiner's are ignored). Both sides play with player
// one's keys. False with the reason in error when the network could not be opened.
bool PlayOnlineBattle(const OnlineOptions& options, int32_t left, int32_t right,
                      OnlineBattleResult& result, std::string& error);
