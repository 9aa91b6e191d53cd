// Playing a replay back: the recorded battle run again from its start and its inputs, its
// checksums compared; in the window with the game's drawing and sound and a viewer's keys, or
// headless as fast as it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "battle/battle.h"
#include "battle/fight_steps.h"
#include "graphics/text_font.h"
#include "replay/replay_file.h"

// Reads a replay file and checks its fighters are in the roster; false with a message for the
// user (a damaged file, fighters this roster lacks) in error.
bool LoadReplay(const std::string& path, Replay& replay, std::string& error);

struct ReplayOutcome {
  bool reproduced = false;  // every stored checksum matched
  uint32_t frames = 0;      // frames stepped
  uint32_t firstBad = 0;    // the first frame whose checksum differed (0: none)
  int32_t result = 0;       // 1 or 2 for the winner at the end, 0 for none
  int32_t life1 = 0;        // both fighters' life at the end
  int32_t life2 = 0;
  int32_t exitCode = 0;     // a quit message's code, when the window was closed
  bool left = false;        // the viewer left before the end
};

// The viewer's line over the battle, in the battle text font: REPLAY, PAUSED, then fast and
// slow motion.
constexpr const char* kReplayModeTexts[] = {"REPLAY", "PAUSED", "REPLAY FAST", "REPLAY SLOW"};
const char* ReplayModeText(bool paused, bool fast, bool slow);

// The viewer's moving through the replay and taking it over: the hint above the line (shown at
// the start and while paused), a note when a fighter cannot be taken over, and the line of a
// take-over.
enum ReplayScrubText { kScrubHint, kScrubOver, kScrubTakenLeft, kScrubTakenRight };
constexpr const char* kReplayScrubTexts[] = {
    "<- -> PGUP PGDN HOME END 1 2 TAKE V CLIP",
    "THE FIGHT IS OVER: GO BACK TO TAKE OVER", "TAKEN OVER: LEFT  ESC MENU",
    "TAKEN OVER: RIGHT  ESC MENU"};
// The viewer's line: the mode, the time shown and the replay's length ("REPLAY  0:12 / 2:46").
std::string ReplayTimeLine(const char* mode, uint32_t frame, uint32_t frames);

struct ReplayView {
  bool present = true;      // draw, play and flip each frame
  bool viewerKeys = false;  // pause, step, fast and slow motion, Escape to leave
};

// The viewer's clip key (V): the frames from the first one watched to the one shown made into a
// clip by the program that makes clips; while none is set the key does nothing.
struct ReplayClips {
  // Starts a clip of the replay's frames from + 1 to `to` (frames stepped): true with the line
  // the viewer shows until it ends, false with the line saying why it could not start.
  std::function<bool(const Replay& replay, uint32_t from, uint32_t to, std::string& line)> start;
  // Each frame: the line to show once a clip started has ended (empty while none has); wait
  // waits for it (the viewer is leaving).
  std::function<std::string(bool wait)> poll;
};
extern ReplayClips replayClips;

class Fight;
// A recorded battle's start made again from its header (a replay's, or a watched match's):
// its fighters, sides, generator and the computer's choices, on no controls. False with the
// reason in error when the fight could not be loaded.
bool StartRecordedFight(const ReplayHeader& h, FightKeep& keep, Fight& fight, std::string& error);
// A replay's fight started (StartRecordedFight) and checked to stand on the content the replay
// was made from; false with the reason in error (the files that differ are named).
bool StartReplayFight(const Replay& replay, FightKeep& keep, Fight& fight, std::string& error);
// A replay's stored checksums, checked as its battle is stepped.
class ReplayChecks {
 public:
  explicit ReplayChecks(const Replay& replay) : replay_(replay) {}
  // After frames steps (called for each frame in turn, from the start again after a jump
  // back): false when a checksum stored for this frame differs from the state's.
  bool matches(const BattleState& state, uint32_t frames);

 private:
  const Replay& replay_;
  size_t next_ = 0;
  uint32_t last_ = 0;
  bool offsetKnown_ = false;
  uint32_t offset_ = 0;
};
// One frame of a recorded battle, its sounds played when it is presented; false once it is over.
bool StepRecordedFrame(Fight& fight, const FrameInput& input, bool present);
// The frame last run on the screen (or, before the first, a cleared one), with a line of the
// viewer's over it in the font and another above that (none when empty), and with timeline at
// 0 or more a bar along the foot played that far (0 to 1); false with the reason in error.
bool ShowRecordedFrame(const Fight& fight, const FightKeep& keep, const char* line,
                       const TextFont& font, std::string& error, const char* above = "",
                       bool stepped = true, double timeline = -1);

// Runs the replay's battle. Needs the program started (display, sound); switches to the fight's
// mode. False with the reason in error when it could not run (the fight could not be loaded,
// or the content differs from what the replay was made from: the files are named, or a
// version 1 replay's groups).
bool RunReplay(const Replay& replay, const ReplayView& view, FightKeep& keep, ReplayOutcome& out,
               std::string& error);
