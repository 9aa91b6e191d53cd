// vantorel-sim: the game's code over the headless backend, unpaced, from the command line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netplay/lobby_client.h"
#include "netplay/online.h"
#include "netplay/watch.h"
#include "platform/headless/headless_backend.h"
#include "simple_player.h"

namespace sim {

enum class Mode { None, Battle, Training, Program, Replay, Join, Watch };

struct Options {
  bool help = false;  // --help: print the usage and run nothing
  bool version = false;  // --version: print the version and run nothing
  std::string data;  // the data folder; empty: the current folder
  bool installedData = false;  // data is the installed data: what the game writes goes elsewhere
  uint32_t seed = 1;
  std::string keys;
  int32_t maxFrames = 0;  // 0: no limit
  std::string trace;
  std::string frames;
  int32_t every = 1;
  Mode mode = Mode::None;
  int32_t character1 = 0;
  int32_t character2 = 0;
  int32_t humans = 0;
  std::string record;                        // --record: the battle's replay file
  std::string replay;                        // --replay: the replay to run and check
  // --video OUT with --replay: the replay made into a clip (.webm or .mp4), from --from S to
  // --to E seconds (negative: its start, its end), each pixel --scale N times across and down.
  std::string video;
  double videoFrom = -1;
  double videoTo = -1;
  int32_t videoScale = 2;
  SimplePlayer player = SimplePlayer::None;  // --player: plays the first side's keys
  // Online: --host PORT (with --battle C1 C2) or --join ADDRESS[:PORT], --delay, --key,
  // --net-sim MS,PCT.
  OnlineOptions online;
  // Online through a lobby: --lobby ADDRESS[:PORT] with --host-code, --code CODE or --quick
  // (and --relay); the side the lobby makes host plays --battle C1 C2 (0 1 without it).
  bool viaLobby = false;
  LobbyRequest lobby;
  // On the local network: --host answers the broadcast question on the discovery port while it
  // waits (--answer-nearby), as the online screen's host does; --nearby joins the first game
  // that answers it, as PLAYERS NEARBY does.
  bool answerNearby = false;
  bool joinNearby = false;
  // Watching: --lobby ADDRESS[:PORT] --watch [N] (the Nth live match), or --watch
  // ADDRESS[:PORT] at a host (default port 7733).
  WatchOptions watch;
  // For tests that inject failures: called with the backend before the run, and after each
  // flipped frame (with its number) once the script and the frame limit had their turn.
  std::function<void(platform::HeadlessBackend&)> prepare;
  std::function<void(platform::HeadlessBackend&, int32_t)> afterFrame;
};

constexpr int kStatusBadArguments = 2;
constexpr int kStatusStopped = 3;  // --max-frames ran out before the battle ended
constexpr int kStatusReplayDiffers = 4;  // --replay: a checksum differed
constexpr int kStatusReplayRefused = 5;  // --replay: a damaged file, or made from other content
constexpr int kStatusMatchEnded = 6;     // online: the match ended before the battle did

// Reads the command line; false with a message for the user in error.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// What a run did, for its caller.
struct Outcome {
  int status = 0;
  int32_t frames = 0;
  bool stopped = false;
  int32_t result = 0;
  int32_t life1 = 0;
  int32_t life2 = 0;
  std::string summary;  // --replay: the one-line account of the check
};

// Runs the options' mode in its data folder; false with a message in error when an argument
// turned out bad (unreadable key script, folder, character not in the roster).
bool Run(const Options& options, Outcome& outcome, std::string& error);

// The usage text.
const char* Usage();

// Writes a presented frame as a 24-bit BMP file; false when it cannot be written.
bool WriteFrameBmp(const std::string& path, const platform::Frame& frame);

}  // namespace sim
