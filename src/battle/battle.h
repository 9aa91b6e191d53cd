// One fight: loading both fighters and the stage, the frame in its order, the four phases, the
// winner, and the release of everything at the end.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"
#include "fighter/warrior.h"

constexpr int32_t kGetReadyFrames = 100;
constexpr int32_t kFightTextFrames = 25;
constexpr int32_t kWinsFrames = 500;
constexpr const char* kBattleFontPath = "fonts\\battlefont.dat";

// The fight running now, for tools that trace a fight frame by frame and tests that look into
// it: its state, none outside a fight.
struct BattleView {
  BattleState* state;
};
extern BattleView battleView;

// The mode drivers: one fight between two roster entries; 1 or 2 for the winning side, 0 for a
// quit, an even ending or a failure, or a quit message's exit code.
int32_t RunBattle(int32_t first, int32_t second, int32_t humans);

// Tests: forgets the effects built by the first battle, so the next battle builds them again
// from the current folder.
void ForgetBattleEffects();
// Tools that run several battles in one process, each as if the program had just started:
// forgets the effects the battle and training read.
void ForgetBattles();
