// Recording battles: where replays go, the content a replay is checked against, and the recorder
// the battle loop feeds a frame at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"

// The game's version, as replays name it.
extern const char* const kGameVersion;

// Where battles are recorded: nowhere, the replays folder, or one given file.
struct ReplaySettings {
  enum class Target { Off, Folder, File } target = Target::Off;
  std::string file;   // Target::File
  int32_t keep = 50;  // fights the folder keeps; the oldest go (see PruneReplays)
  // The mode the battles being fought belong to, as their replays name it (set by the mode
  // being run; Unknown where nothing says, as in the simulator's battles).
  ReplayMode mode = ReplayMode::Unknown;
};
extern ReplaySettings replaySettings;

// The "replays" folder beside the game's other files when the working folder is writable,
// otherwise the user's data folder ($XDG_DATA_HOME/vantorel/replays, by default
// ~/.local/share/vantorel/replays); created when missing. Empty when neither can be made.
std::string ReplayFolder();

// Version 1 replays: the content a battle stands on as FightManifest takes it (`since` the same),
// hashed by group the way version 1 did: each fighter's folder, the stage, "effects", "face"...
std::vector<ContentGroup> LegacyContentGroups(uint64_t since);

// What differs between the content a replay was made from and what the battle made again here
// read (`since`: the openedFileCount() taken before it began loading): by file for version 2
// ("effects/effects.mov differs"), by group for version 1 ("chars/taldo changed", player files'
// groups left out), the first 8 named and the rest counted ("and 40 more"). Empty when the
// replay can be played.
std::vector<std::string> ReplayContentDifferences(const ReplayHeader& header, uint64_t since);

class ReplayRecorder {
 public:
  ReplayRecorder() = default;
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;
  // A battle between roster entries with its generator as it begins; `since` as for
  // FightManifest; date: seconds since 1970 (0: now). The computer's choices start at zero.
  void Begin(int32_t character1, int32_t character2, int32_t humans, const Random& random,
             uint64_t since, int64_t date = 0);
  // After Begin: each side's computer opponent's choices as the battle begins.
  void SetComputer(const ComputerChoices& left, const ComputerChoices& right);
  // After Begin: the mode the replay names, over the settings' (online matches and watching
  // them).
  void SetMode(ReplayMode mode) { replay_.header.mode = mode; }
  // After each step: the frame's input, and every kReplayCheckEvery frames the state's checksum.
  // The state of the latest frame is kept as a copy (a checksum costs more than the copy), for
  // Finish; the caller may change or drop its state after the call.
  void Frame(const FrameInput& input, const BattleState& state);
  // The battle is over (however it ended): the file written where the settings say, its last
  // checksum the state after the last step (taken here when the last frame was not one of the
  // kReplayCheckEvery-th), and how it ended from that state: the side with more life won once
  // the fight reached its win, otherwise it was left unfinished. Logs nothing; false with the
  // reason in error when it could not be written.
  bool Finish(std::string& error);
  const Replay& replay() const { return replay_; }
  bool active() const { return active_; }

 private:
  Replay replay_;
  BattleState last_;  // the state after the latest frame's step
  bool active_ = false;
};

// The program ending where no screen can finish it (the display lost): the battle being
// recorded, if any, is written as its own end would write it. False with the reason in error.
bool FinishRunningReplay(std::string& error);
