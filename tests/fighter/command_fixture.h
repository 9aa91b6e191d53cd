// A lone fighter driven tick by tick through its input step with scripted keys and joystick.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "battle/fight.h"
#include "content/image_cache.h"
#include "fighter/warrior.h"
#include "input/keyboard.h"
#include "support/fighter_content.h"
#include "support/test_env.h"

namespace cmd {

// The bindings the fixture gives the fighter, in key file order.
enum Key : uint8_t {
  kUp = 0xC8,
  kDown = 0xD0,
  kLeft = 0xCB,
  kRight = 0xCD,
  kFist = 0x2C,
  kFoot = 0x2D,
  kKiShot = 0x2E,
  kPowerup = 0x2F,
  kTravel = 0x30,
  kFlick = 0x31,
};

// Rows 1..40 play frame 1, which takes commands; row 41 plays frame 2, which does not.
constexpr int32_t kLockedRow = 41;

// Both are far too big for the stack.
inline Warrior fighter;
inline WarriorStatus foe;
// Only its address is used: it keys the content that lends the fighter its reaction rows.
inline Warrior foeWarrior;

// Move list entries, as an attack file would give them.
inline void setSpecial(int i, const char* seq, int32_t animation, char kind) {
  SpecialEntry& e = testenv::formOf(fighter).attacks.specials[i];
  std::strcpy(e.seq, seq);
  e.len = int32_t(std::strlen(seq));
  e.animation = animation;
  e.kind = kind;
}

inline void setBigKi(int i, const char* seq, int32_t animation, char kind, int32_t cost) {
  bigkiattack& e = testenv::formOf(fighter).attacks.bigkiattacks[i];
  std::strcpy(e.seq, seq);
  e.len = int32_t(std::strlen(seq));
  e.animation = animation;
  e.kind = kind;
  e.cost = cost;
}

inline void setMeteo(int i, const char* seq, int32_t animation, char kind) {
  MeteoEntry& e = testenv::formOf(fighter).attacks.meteos[i];
  std::strcpy(e.seq, seq);
  e.len = int32_t(std::strlen(seq));
  e.animation = animation;
  e.kind = kind;
}

// The fighter's key bindings and joystick, as a battle keeps them for its side.
inline SideControls controls = {};

}  // namespace cmd

class CommandTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    input = {};
    ASSERT_TRUE(DIInit());
    ClearImageCache();
    resetFighter();
  }
  void TearDown() override {
    ClearImageCache();
    GameTest::TearDown();
  }

  // A fighter standing at x 100 on the floor, life 300, no ki, facing right and taking
  // commands; the opponent stands at 220 and does nothing.
  virtual void resetFighter() {
    Warrior& w = cmd::fighter;
    testenv::bindEmpty(w);
    w.ground_y = 180;
    std::strcpy(w.status.name, "Tester");
    for (int32_t row = 1; row <= cmd::kLockedRow; ++row) {
      AnimationRow& r = testenv::formOf(w).animations[row];
      r.steps[0] = row == cmd::kLockedRow ? 2 : 1;
      r.steps[1] = 1;
      r.steps[2] = -1;
      r.defined = 1;
      r.next = 1;
    }
    for (int32_t f = 1; f <= 2; ++f) {
      testenv::formOf(w).frames[f].sprite = -1;
      testenv::formOf(w).frames[f].event = 'M';
      testenv::formOf(w).frames[f].hit_class = 'x';
      testenv::formOf(w).frames[f].control = f == 1 ? 1 : 0;
    }
    const int32_t keys[10] = {cmd::kUp,   cmd::kDown,   cmd::kLeft,    cmd::kRight,  cmd::kFist,
                              cmd::kFoot, cmd::kKiShot, cmd::kPowerup, cmd::kTravel, cmd::kFlick};
    std::memcpy(cmd::controls.keys, keys, sizeof keys);
    std::memset(w.inputs, 'n', sizeof w.inputs);
    std::memset(w.commands, 'n', sizeof w.commands);
    cmd::controls.joystick_id = 1;
    w.shown_anim = w.status.anim = 1;
    w.air_anim = 1;
    w.status.x = 100;
    w.status.y = 180;
    w.status.life = 300;
    w.status.alive = 1;
    w.status.attack_kind = 1;

    WarriorStatus& f = cmd::foe;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    f.x = 220;
    f.y = 180;
    f.dst_rect = {200, 150, 240, 180};
    f.current_frame.event = 'M';
    f.current_frame.sprite = -1;
  }

  // Ticks are 10 ms of virtual time apart; the keyboard is read 1 ms into a tick.
  void hold(uint8_t key, int from, int until) {
    backend.holdKey(key, uint32_t(from * 10), uint32_t(until * 10));
  }
  void hold(std::initializer_list<uint8_t> keys, int from, int until) {
    for (uint8_t k : keys) hold(k, from, until);
  }
  void holdJoystick(const platform::JoystickReading& reading, int from, int until) {
    backend.holdJoystick(0, reading, uint32_t(from * 10), uint32_t(until * 10));
  }
  // One input step at the current tick.
  void tick() {
    backend.setClock(uint32_t(now * 10));
    cmd::fighter.Process_Input(cmd::foe,
                               ReadSideInput(cmd::controls.keys, cmd::controls.joystick_id));
    ++now;
  }
  // Several ticks; the command acted on at each, oldest first.
  std::string run(int ticks) {
    std::string acted;
    for (int i = 0; i < ticks; ++i) {
      tick();
      acted += cmd::fighter.commands[0];
    }
    return acted;
  }
  // As the animation advance would: the base animation moves on and is what is shown.
  void advance() {
    Warrior& w = cmd::fighter;
    w.status.anim_pos = w.status.anim_pos < 0 ? 0 : w.status.anim_pos + 1;
    w.shown_anim = w.status.anim;
  }
  // Commands of earlier ticks, newest first, as the next tick's histories will hold them
  // behind its own command.
  void preload(const char* newestFirst) {
    size_t n = std::strlen(newestFirst);
    std::memcpy(cmd::fighter.inputs, newestFirst, n);
    std::memcpy(cmd::fighter.commands, newestFirst, n);
  }
  // The fighter in the air: flying (state 3) or jumping (1, 2).
  void airborne(int32_t state) {
    cmd::fighter.status.y = 100;
    cmd::fighter.status.state = state;
  }

  int now = 0;
};
