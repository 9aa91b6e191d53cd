// Training: an endless practice fight with its own fighters, stage, head-up display and
// effects, and the training menu that tops the fighters up, restarts the fight or leaves.
#pragma once

#include <cstdint>

#include "battle/battle.h"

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

// Training, when PauseCheck asks for the menu: shows the menu until a key is pressed and gives
// that key's code (above); 0 when the font is missing or a flip fails.
int32_t TrainingMenu();
