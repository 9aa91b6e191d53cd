// Test fixture of the computer opponent: two hand-built fighters facing each other.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fighter/warrior.h"
#include "opponent/computer_opponent.h"
#include "shell/random.h"
#include "support/fighter_content.h"
#include "support/test_env.h"

// Rows 0..99 play frame 0 (control 1), except row kLockedRow, which plays frame 1 (control 0).
constexpr int32_t kLockedRow = 99;

inline Warrior fighter;
inline Warrior rival;

class OpponentTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    build(fighter, 100);
    build(rival, 220);
    fighter.status.ki = 100;
  }

  // A standing fighter showing a frame that takes commands, all choices fixed for a long time.
  static void build(Warrior& w, int32_t x) {
    testenv::bindEmpty(w);
    w.ground_y = 180;
    for (int32_t row = 0; row < 100; ++row) {
      testenv::formOf(w).animations[row].steps[0] = row == kLockedRow ? 1 : 0;
      testenv::formOf(w).animations[row].defined = 1;
      testenv::formOf(w).animations[row].next = 1;
    }
    testenv::formOf(w).animations[27].defined = 0;  // no Fist+Foot stance unless a test gives one
    for (int32_t f = 0; f < 2; ++f) {
      FrameRecord& frame = testenv::formOf(w).frames[f];
      frame.sprite = -1;
      frame.event = 'M';
      frame.hit_class = 'x';
      frame.orientation = 'N';
      frame.control = f == 0 ? 1 : 0;
    }
    w.shown_anim = 1;
    w.air_anim = w.air_pos = 1;
    w.status.anim = 1;
    w.status.x = x;
    w.status.y = 180;
    w.status.facing_left = x > 160 ? 1 : 0;
    w.ai_last_facing = w.status.facing_left;
    w.status.life = 300;
    w.status.alive = 1;
    w.status.current_frame = testenv::formOf(w).frames[0];
    holdChoices(w);
  }

  // Keeps AI_Plan from choosing anything for a long time.
  static void holdChoices(Warrior& w) {
    w.ai_move_timer = w.ai_attack_timer = w.ai_special_timer = w.ai_bka_timer = w.ai_meteo_timer =
        w.ai_charge_timer = 10000;
  }
  static void chooseAll(Warrior& w) {
    w.ai_move_timer = w.ai_attack_timer = w.ai_special_timer = w.ai_bka_timer = w.ai_meteo_timer =
        w.ai_charge_timer = 0;
  }

  // The first n values the generator gives after seeding.
  static std::vector<int> draws(unsigned seed, int n) {
    SeedGameRandom(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(GameRand());
    SeedGameRandom(seed);
    return v;
  }
  // How many values were drawn since seeding, judged by the next one.
  static int drawnSince(unsigned seed) {
    int next = GameRand();
    SeedGameRandom(seed);
    for (int i = 0; i < 64; ++i)
      if (GameRand() == next) return i;
    return -1;
  }
};
