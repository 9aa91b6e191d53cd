// One fight, the same for every mode that runs one (the battle, training, replays, online play,
// the simulator, tests and benchmarks): its start from a setup value, its step on one frame's
// input (the phase machine included), its picture, and the content it read.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_state.h"
#include "battle/effects.h"
#include "battle/face.h"
#include "battle/fight_steps.h"
#include "battle/stage.h"
#include "fighter/computer_choices.h"
#include "graphics/font.h"
#include "input/frame_input.h"
#include "shell/random.h"

constexpr int32_t kGetReadyFrames = 100;
constexpr int32_t kFightTextFrames = 25;
constexpr int32_t kWinsFrames = 500;
constexpr const char* kBattleFontPath = "fonts\\battlefont.dat";

// A battle: the entrance, "GET READY", the fight until a fighter is knocked out, the winner.
// Training: the entrance, then a fight that never ends by itself.
enum class FightKind { Battle, Training };

// Whether a person steers a side (0 the first, 1 the second) under a humans code (0 none, 1 the
// first side, 2 the second, 3 both).
int32_t HumanSide(int32_t humans, int32_t side);

// What a fight starts from.
struct FightSetup {
  FightKind kind = FightKind::Battle;
  int32_t first = 0;  // roster entries
  int32_t second = 0;
  int32_t humans = 0;
  Random random = {};  // the fight's generator as the fight begins
  // The computer's choices each side keeps from the last fight of its kind.
  ComputerChoices computer[2] = {};
  // The phase of the first frame: the entrance; tools and tests may begin in the fight.
  BattlePhase begin = BattlePhase::Entrance;
  // The fight's music: none, started when it can be, or required (a failure fails the start).
  enum class Music { Off, Optional, Required } music = Music::Off;
  bool modeSwitch = true;  // the fight's display mode set first
  // Whether each side's key file is read at each reset, for loops that read the keyboard (a
  // replay plays from its recording and reads none).
  bool controls = true;
};

// How a start went; the caller says what failed in its own words.
enum class FightStart { Started, Mode, Font, Fighters, Face, Music };

// Each side's key bindings and joystick, read from the side's key file at each reset: what the
// loops read the keyboard with, never part of the fight's state.
struct SideControls {
  int32_t keys[kKeyBindings];
  int32_t joystick_id;
};

// The computer's choices a side of a fight's state has made, for the next fight of its kind.
ComputerChoices KeptChoices(const BattleState& s, int32_t side);

class Fight {
 public:
  Fight();
  ~Fight();
  Fight(const Fight&) = delete;
  Fight& operator=(const Fight&) = delete;

  // The start sequence, once: the display mode, the battle's font, both fighters' content and
  // pictures, the stage, the gauges, the sparks, the music, and the initial state with the
  // kept computer choices. effects: the sparks' files the run keeps for this kind of fight, read
  // after the mode switch when the run has none yet.
  FightStart Start(const FightSetup& setup, std::unique_ptr<Effects>& effects);
  // Tools and tests: a battle between two roster entries beginning in the fight phase, the
  // computer on both sides unless humans says otherwise, drawing from a generator seeded with
  // seed, in the current display mode; false when it could not start.
  bool Start(int32_t first, int32_t second, uint32_t seed, int32_t humans = 0);
  // Training's restart: fresh fighters on the loaded content, the entrance next; the update
  // order and the computer's choices carry over.
  void Restart();
  // Training's reload: both fighters' files and the stage read again into new objects; only
  // when everything read does the fight take them, with fresh fighters at their starting
  // places (as Restart). False, with the fight untouched, when a file failed: the failure is
  // LastContentFailure().
  bool Reload();
  // A replay's fight taken over for training, and given back: the kind the next frames run as,
  // who steers, and whether the key files are read (at once when on). The state is untouched.
  void Retake(FightKind kind, int32_t humans, bool controls);
  // The fight's music, when it has any; false when it could not be started.
  bool StartMusic() const;
  // Lets go of what the start loaded (also done by the destructor and by the next Start).
  void Release();

  // The phase the next step runs in (on the fight's state, or another state of this fight).
  BattlePhase NextPhase() const { return NextPhase(state); }
  BattlePhase NextPhase(const BattleState& s) const;
  // The rules of the frame the next step runs: which parts of the frame play, and who steers.
  StepRules Rules() const { return Rules(state); }
  StepRules Rules(const BattleState& s) const;
  // The rule of which parts of a frame run, and who steers, in a phase of this fight.
  StepRules RulesIn(BattlePhase phase) const;
  // The keyboard and joysticks through each steered side's controls, while the controls are on.
  FrameInput ReadInput(const StepRules& rules) const;
  // One frame's whole transition of the fight's state: the phase moved on from the last frame,
  // then the step under the phase's rules; events: what is to be heard and seen. False once
  // the fight is over (the frame just run was its last, or it was over already: nothing run).
  bool Step(const FrameInput& input, FrameEvents& events);
  // The same with rules the caller adjusted from Rules() (training's tools change who steers).
  bool Step(const FrameInput& input, FrameEvents& events, const StepRules& rules);
  // The same on another state of this fight (a saved one: rollback), with its own rules.
  bool StepState(BattleState& s, const FrameInput& input, FrameEvents& events) const;
  // Tools and tests: one frame with both fighters steered by the computer, its sounds played;
  // false once a fighter is knocked out.
  bool Step();
  // Tools and tests: one frame under the given rules, its sounds played; false once a fighter
  // is knocked out.
  bool Step(const StepRules& rules, const FrameInput& input);

  // The whole picture of the frame last run, into the back buffer: the fight, then the phase's
  // text; changes nothing. False after logging when a blit failed.
  bool Draw() const { return Draw(state); }
  bool Draw(const BattleState& s) const;

  // No frame is left to run.
  bool Over() const;
  // 1 or 2 for the side with more life, 0 when even.
  int32_t Winner() const;
  // The computer's choices a side ends with, for the next fight of this kind.
  ComputerChoices Kept(int32_t side) const { return KeptChoices(state, side); }
  // The files the fight read: everything opened from this count on (see ContentFingerprint).
  uint64_t loadingFrom() const { return loadingFrom_; }
  const FightSetup& setup() const { return setup_; }
  // The battle's font, for texts of the loops' own over the fight.
  const Font& TextFont() const { return font_; }

  BattleState state;
  FightSet set;
  SideControls controls[2] = {};
  FrameEvents events = {};  // the last convenience step's

 private:
  FightSetup setup_;
  std::unique_ptr<FighterContent[]> content_;
  Stage stage_ = {};
  Face face_ = {};
  std::unique_ptr<Effects> ownEffects_;
  Font font_ = {};
  uint64_t loadingFrom_ = 0;
  bool loaded_ = false;
};
