// vantorel --host / --join: an online match from the command line: the waiting screen, then
// rounds of character select (each player picks their own side) and battles run with rollback,
// until a player leaves or the connection ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "netplay/enet_link.h"

struct OnlineOptions {
  bool host = false;
  uint16_t port = 0;
  std::string address;  // join
  std::string key;
  int32_t delay = 2;
  NetConditions network;         // --net-sim
  std::optional<uint32_t> seed;  // host: the battles' seed; otherwise a random one
  // A link already open (met through a lobby), the match's host as `host` says.
  std::shared_ptr<EnetLink> link;
};

// How a headless online battle went on this side, from both sides' true inputs.
struct OnlineBattleResult {
  bool finished = false;  // the battle ran to its end
  int32_t result = 0;     // as an offline battle's: 1 the left side won, 2 the right, 0 neither
  int32_t frames = 0;
  int32_t life1 = 0;
  int32_t life2 = 0;
  int32_t interruptions = 0;  // times the peer fell silent and the battle held
  std::string message;        // why the match ended early, if it did
};

// How long a headless side waits for its peer to connect, and then for the fighters.
constexpr uint32_t kConnectWaitMs = 20000;

// Runs the whole program for the match; the process's exit status.
int RunOnline(const OnlineOptions& options);

// Headless (after StartUp): one online battle with no screens but the battle's; the host
// chooses both fighters (left, right; the joiner's are ignored). Both sides play with player
// one's keys. False with the reason in error when the network could not be opened.
bool PlayOnlineBattle(const OnlineOptions& options, int32_t left, int32_t right,
                      OnlineBattleResult& result, std::string& error);
