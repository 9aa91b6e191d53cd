// Watching a live online match: a spectator connects to the match's host (or asks a lobby for
// one of its live matches), is streamed the battle's start and both sides' confirmed inputs,
// and plays the battle through the same Fight a few seconds behind, as a replay plays back,
// recording it as the players do. A spectator sends nothing but its request and a goodbye: it
// can never slow or change the match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/frame_input.h"
#include "netplay/lobby_protocol.h"
#include "netplay/packets.h"

// How far behind the stream the spectator plays (about three seconds), how much further it may
// fall before it catches up, and the frames it steps a refresh while it does.
constexpr uint32_t kWatchDelayFrames = 180;
constexpr uint32_t kWatchSlackFrames = 30;
constexpr int32_t kWatchCatchUpSteps = 4;
// The wait for a live match to watch (through a lobby) and for the battle's start; and for the
// stream, once it has begun, before the host is given up on.
constexpr uint32_t kWatchFindMs = 20000;
constexpr uint32_t kWatchSilenceMs = 10000;

struct WatchOptions {
  bool viaLobby = false;
  std::string address;  // the host's, or the lobby's
  uint16_t port = kDefaultPort;
  int32_t nth = 1;  // through a lobby: the Nth live match that plays this content (1: the first)
  uint32_t delayFrames = kWatchDelayFrames;
};

// The texts over the watched fight, in the battle's text font: what the spectator does, and
// the fighters' names (WatchNamesLine).
constexpr const char* kWatchTexts[] = {"WATCHING", "WATCHING: CATCHING UP"};
std::string WatchNamesLine(const char* first, const char* second);

// The frames to step at one refresh: none while the buffer fills to `delay` frames behind what
// came, one a refresh at that distance, up to kWatchCatchUpSteps when further behind than the
// slack; once the stream has ended, one a refresh to its end (or faster when far behind).
int32_t WatchSteps(uint32_t received, uint32_t played, bool ended, uint32_t delay);

// What the stream brought: the battle's start, its confirmed inputs from frame 0 in order, and
// its end. Messages are taken as they come, each checked: inputs that leave a gap are not
// taken (a lobby's stream starts again from frame 0 for each new watcher), repeats are skipped.
struct WatchFeed {
  bool started = false;
  Message start;
  std::vector<FrameInput> frames;
  bool ended = false;      // WatchEnd, or a second battle's start
  uint32_t endFrames = 0;  // the frames the players' replays keep (WatchEnd)
  uint32_t ignored = 0;    // messages that did not fit the stream
  void Take(const Message& m);
};

struct WatchResult {
  bool finished = false;  // the battle ran to its end
  int32_t result = 0;     // 1 the left side won, 2 the right, 0 neither
  int32_t frames = 0;
  int32_t life1 = 0;
  int32_t life2 = 0;
  int32_t catchUps = 0;  // refreshes that stepped more than one frame
  uint32_t backlog = 0;  // the frames the stream held when its first came (a late watcher's)
  std::string message;   // why watching ended early, if it did
  bool closed = false;   // the window was closed (exitCode: the quit message's)
  int32_t exitCode = 0;
};

// After StartUp: finds the match, watches its next battle (the one on, from its start) and
// records it as the replay settings say. In the window with the fight's pictures and sound and
// Escape to leave, or headless as fast as the stream allows. False with the reason in error
// when nothing could be watched (no connection, no match, other content).
bool WatchMatch(const WatchOptions& options, bool headless, WatchResult& result,
                std::string& error);

// vantorel --watch: the whole program for it; the process's exit status.
int RunWatch(const WatchOptions& options);
