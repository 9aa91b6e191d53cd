// One fight: loading both fighters and the stage, the frame in its order, the four phases, the
// winner, and the release of everything at the end.
#pragma once

#include <cstdint>

#include "fighter/warrior.h"

// Where a fight is; Start before the first frame and End after the last.
enum class BattlePhase : int32_t { Start, Entrance, GetReady, Fight, Wins, End };

constexpr int32_t kGetReadyFrames = 100;
constexpr int32_t kFightTextFrames = 25;
constexpr int32_t kWinsFrames = 500;
constexpr const char* kBattleFontPath = "fonts\\battlefont.dat";

// What a running fight shows: its phase, the frames shown in it, and its two fighters. Read by
// tools that trace a fight frame by frame; the fighters are none outside a fight.
struct BattleView {
  BattlePhase phase;
  int32_t phase_frames;
  int32_t warrior1_first;  // the update order of the last frame
  const Warrior* warrior1;
  const Warrior* warrior2;
};
extern BattleView battleView;

// The mode drivers: one fight between two roster entries; 1 or 2 for the winning side, 0 for a
// quit, an even ending or a failure, or a quit message's exit code.
int32_t RunBattle(int32_t first, int32_t second, int32_t humans);

// The two fighters every battle reuses (static: each is far too large for the stack).
Warrior& BattleWarrior1();
Warrior& BattleWarrior2();

// Tests: forgets the effects built by the first battle, so the next battle builds them again
// from the current folder.
void ForgetBattleEffects();
// Tools that run several battles in one process, each as if the program had just started: the
// effects and everything the last battle left in the fighters, stage and head-up display.
void ForgetBattles();
