// Clips: part of a replay made into a video file with the fight's pictures and sound, for
// vantorel-sim --video and the replay viewer's clip key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "battle/battle.h"
#include "platform/headless/headless_backend.h"
#include "replay/replay_file.h"

struct ClipRequest {
  std::string path;   // the clip: a .webm or .mp4 file
  uint32_t from = 0;  // the pictures after frames from + 1 to `to` (frames stepped, 1 on)
  uint32_t to = 0;
  int32_t scale = 2;  // each pixel as a scale by scale square, 1 to 4
  int32_t soundVolume = 100;  // the game's percentages
  int32_t musicVolume = 100;
  // Called after each picture written: how many of how many.
  std::function<void(uint32_t done, uint32_t total)> progress;
};

constexpr int32_t kClipMaxScale = 4;

// The battle frame a time in seconds from the fight's start falls on (the nearest).
uint32_t ClipFrameAt(double seconds);
// A replay's length in seconds.
double ReplaySeconds(const Replay& replay);

enum class ClipResult { Made, Refused, Differs, Failed };

// Runs the replay's battle from its start on backend (the program started on it: StartUp) up to
// the request's last frame and writes the clip, its sound mixed as the game mixes it. The clip
// is written beside its name and renamed into place once whole, so a failure leaves none.
// Refused: the fight could not be loaded or is made from other content; Differs: a checksum
// differed (the clip would not show the recorded fight); Failed: the clip could not be written.
// The reason is in error.
ClipResult ExportClip(const Replay& replay, const ClipRequest& request,
                      platform::HeadlessBackend& backend, FightKeep& keep, std::string& error);

// The replay viewer's clips: made in a child process on a backend of its own, so the viewer
// goes on meanwhile.
class ClipJob {
 public:
  ~ClipJob();
  // Starts a clip of replay's frames from + 1 to `to` into folder; false with the reason in
  // error (a clip is already being made, the process could not be started).
  bool start(const Replay& replay, uint32_t from, uint32_t to, const std::string& folder,
             std::string& error);
  bool running() const { return pid_ > 0; }
  // Once the child has ended (waiting for it when wait): true, with whether it made the clip.
  bool finished(bool wait, bool& made);
  const std::string& path() const { return path_; }

 private:
  int pid_ = -1;
  std::string path_;
};

// The viewer's lines about a clip, over the fight in the battle text font: being made, made,
// failed, and not started.
enum ClipText { kClipMaking, kClipSaved, kClipFailed, kClipNotStarted };
constexpr const char* kClipTexts[] = {"MAKING CLIP", "CLIP SAVED IN REPLAYS", "CLIP FAILED",
                                      "NO CLIP: SEE THE ERROR LOG"};

// The replay viewer's clip key: clips into the replays folder (the one the game records into),
// one at a time, each named by the date and time.
void InstallReplayClips();
