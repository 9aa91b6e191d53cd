// Training: an endless practice fight with its own fighters, stage, head-up display and
// effects, and the training menu that tops the fighters up, restarts the fight or leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_state.h"
#include "graphics/text_font.h"
#include "input/frame_input.h"

// Codes the training menu gives for the key pressed.
constexpr int32_t kTrainingLeave = 0;        // Escape
constexpr int32_t kTrainingKi0 = 1;          // 0
constexpr int32_t kTrainingKi100 = 2;        // 1
constexpr int32_t kTrainingKi200 = 3;        // 2
constexpr int32_t kTrainingKi300 = 4;        // 3
constexpr int32_t kTrainingMeteo = 5;        // M
constexpr int32_t kTrainingSecondSide = 6;   // A
constexpr int32_t kTrainingLife = 7;         // L
constexpr int32_t kTrainingRestart = 8;      // R
constexpr int32_t kTrainingBackToFight = -1;  // any other key

constexpr int32_t kTrainingMaxMeteo = 100;
constexpr int32_t kTrainingMaxLife = 300;
constexpr int32_t kRevivedLife = 300;

// The mode loop after each character select (humans 3): runs training until the menu's Escape;
// 0 then or on a failure, or a quit message's exit code.
int32_t RunTraining(int32_t first, int32_t second, int32_t humans, FightKeep& keep);

// A replay's moment taken over for training: the player steers one side with player one's keys
// and the other side goes on as in the replay: by the replay's inputs from that moment on
// (nothing once they run out) when a person played it, else the computer; the training menu's A
// swaps the two, and with training's second side set to other than player two (F9) the dummy
// plays it. The menu's R goes back to the moment; its Escape ends the take-over.
struct TakeOver {
  int32_t side = 0;         // the player's: 0 the left fighter, 1 the right
  bool otherHuman = false;  // the other side was a person's in the replay
  const std::vector<FrameInput>* inputs = nullptr;  // the replay's, one a frame
  uint32_t from = 0;                                // the frame taken over at
  BattleState start = {};                           // the state at it
  std::string line;                                 // shown at the foot of the fight
  const TextFont* font = nullptr;
};
enum class TakeOverEnd { Left, Closed, Failed };
// Runs the take-over on the replay's fight, loaded and in the state of the moment, until the
// menu's Escape (Left), a closed window (Closed, its exit code in exitCode) or a failure. The
// fight runs as training meanwhile and is given back as it ends; its state is then training's.
TakeOverEnd RunTakeOver(Fight& fight, const TakeOver& take, FightKeep& keep, int32_t& exitCode);
// The other side's input framesSince frames after a take-over's moment: the replay's, idle past
// its end.
SideInput TakeOverOtherInput(const TakeOver& take, uint32_t framesSince);

// Training, when PauseCheck asks for the menu: shows the menu until a key is pressed and gives
// that key's code (above); 0 when the font is missing or a flip fails.
int32_t TrainingMenu();
