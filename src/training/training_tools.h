// Training's tools, beside the training menu: boxes, an input display, frame data, a damage
// readout and a move list drawn over the fight; a dummy for the second side (stand, crouch, jump,
// guard all, the computer, or a recording the player made on the first side's keys); a key back
// to the starting places. Each is a function key; the choices are kept in "training.cfg" from one
// training fight to the next. With every tool off, training is as before, but for a line that
// names the keys until one of them is used.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/fight_steps.h"
#include "content/move_names.h"
#include "input/frame_input.h"
#include "shell/frame_pacing.h"
#include "training/training_observer.h"

// Who plays the second side while it is not the computer of the training menu.
enum class DummyMode : int32_t {
  PlayerTwo,  // player two's keys (training's own way)
  Stand,
  Crouch,
  Jump,
  GuardAll,  // holds back whenever the first side attacks
  Computer,
  Recording,  // plays back what was recorded
  Count,
};
const char* DummyModeName(DummyMode mode);

struct TrainingSettings {
  bool boxes = false;      // F1
  bool inputs = false;     // F2
  bool frameData = false;  // F3
  bool damage = false;     // F4
  bool moveList = false;   // F5
  bool lines = false;      // F11: the help panel of the keys
  bool hint = true;        // the line naming the tools, shown with every tool off until a tool key
  DummyMode dummy = DummyMode::PlayerTwo;  // F9 goes through them
  bool loop = false;                       // F10: the recording plays again when it ends
  // Something of ours is drawn over the fight.
  bool anyShown() const;
};

// "training.cfg": one "name value" a line; unknown lines and values are skipped. Reading a
// missing or unreadable file gives the defaults.
TrainingSettings ReadTrainingSettings(const std::string& path);
bool WriteTrainingSettings(const std::string& path, const TrainingSettings& settings);
std::string TrainingSettingsPath();

// The training menu's switches, for the state line.
struct TrainingSwitches {
  int32_t ki = 0;
  int32_t life = 0;
  int32_t meteo = 0;
  int32_t human2 = 1;
};

constexpr int32_t kRecordFrames = int32_t(10000 / kFrameMs);  // ten seconds of the second side

// Function key codes of the keyboard.
constexpr uint8_t kKeyF1 = 0x3B, kKeyF2 = 0x3C, kKeyF3 = 0x3D, kKeyF4 = 0x3E, kKeyF5 = 0x3F,
                  kKeyF6 = 0x40, kKeyF7 = 0x41, kKeyF8 = 0x42, kKeyF9 = 0x43, kKeyF10 = 0x44,
                  kKeyF11 = 0x57;
// Backspace: both fighters and the stage read again.
constexpr uint8_t kKeyReload = 0x0E;

class TrainingTools {
 public:
  // At the start of each training fight: the settings kept from the last (the recording stays
  // for the run of the program).
  void Begin(const std::string& settingsPath);
  // Once a frame of the fight, after the keyboard was read: the function keys pressed since the
  // last frame. True when F8 asks for both fighters at their starting places.
  bool HandleKeys(const uint8_t* keyState, const BattleState& state);
  // Once a frame of the fight, with HandleKeys: true when Backspace went down since the last frame,
  // asking for both fighters' files and the stage to be read again.
  bool ReloadAsked(const uint8_t* keyState);
  // The frame's input and rules for the step: the second side played by the dummy (or player
  // one's keys while recording, the first side then standing still).
  void Adjust(const BattleState& state, StepRules& rules, FrameInput& input);
  // Around the step.
  void Before(const BattleState& state) { observer_.Before(state); }
  void After(const BattleState& state) { observer_.After(state); }
  // The tools that are on, over the drawn fight in the back buffer.
  void Draw(const BattleState& state, const TrainingSwitches& switches) const;

  // The move list's page as F5 shows it: the first side's moves, named by the names file of
  // its attack file in play when there is one.
  std::vector<std::string> MoveListShown(const BattleState& state) const;

  const TrainingSettings& settings() const { return settings_; }
  const TrainingObserver& observer() const { return observer_; }
  bool recording() const { return recording_; }
  bool playing() const { return playing_; }
  int32_t recordedFrames() const { return int32_t(recorded_.size()); }
  int32_t moveListPage() const { return moveListPage_; }

 private:
  void save() const;
  SideInput dummyInput(const BattleState& state) const;
  // The names file of the fighter's attack file in play, read once a training fight.
  const MoveNames& namesFor(const Warrior& w) const;

  std::string path_;
  TrainingSettings settings_;
  TrainingObserver observer_;
  uint8_t held_[256] = {};
  bool recording_ = false;
  bool playing_ = false;
  size_t playAt_ = 0;
  std::vector<SideInput> recorded_;  // as the second side faces at the start (left)
  int32_t moveListPage_ = 0;
  mutable std::map<std::string, MoveNames> names_;  // by attack file
};

// The frame data panel's lines for a move.
std::vector<std::string> FrameDataLines(const FrameData& fd);

// The help panel's lines (F11): each key, what it does and, for a switch, whether it is on.
std::vector<std::string> HelpLines(const TrainingSettings& settings);
// The line shown with every tool off until a tool key is used.
constexpr const char* kToolsHint = "F1-F10 TRAINING TOOLS  F11 HELP  BACKSPACE RELOAD";
// The overlay's places on the 320 by 200 fight, below the gauges: the state line (or the hint),
// then the panels; the input panels take a column at each side.
constexpr int32_t kStateY = 44;
constexpr int32_t kPanelTop = 58;
constexpr int32_t kInputColumnWidth = 64;
// How many of a side's inputs its panel shows, newest first: the panel keeps to its corner.
constexpr int32_t kInputLinesShown = 7;

// The move list's lines for a fighter: a title, then each special, big ki attack and Meteo combo
// by its name (from names, or its list and number when it has none) with its command (for its
// facing), where it can be used and its ki price.
std::vector<std::string> MoveListLines(const Warrior& w, const MoveNames& names = {});
// The pages the move list takes, and the lines of one (the title first).
constexpr int32_t kMoveListPageLines = 18;
int32_t MoveListPages(const std::vector<std::string>& lines);
std::vector<std::string> MoveListPage(const std::vector<std::string>& lines, int32_t page);
