// The input step: commands from keys and joystick, repeat suppression, the histories, move
// recognition, charges, guarding and race 1 ki regeneration.
#include <string>
#include <vector>

#include "fighter/command_fixture.h"
#include "shell/error_log.h"
#include "support/fighter_content.h"

using namespace cmd;
using testenv::logLines;

namespace {

// The button mask has button 1 in bit 0, so 3 holds buttons 1 and 2 together and 1u << 5 holds
// button 6.
platform::JoystickReading joystick(uint32_t x, uint32_t y, uint32_t buttons = 0) {
  platform::JoystickReading r;
  r.x = x;
  r.y = y;
  r.buttons = buttons;
  return r;
}

// Stick axis readings. Low is left on x and up on y, high is right and down, and kMid is centred
// on either axis.
constexpr uint32_t kLow = 0;
constexpr uint32_t kMid = 0x7FFF;
constexpr uint32_t kHigh = 0xFFFF;

}  // namespace

// Each case holds its inputs for one tick and reads the command at the head of both histories. 'f'
// and 'b' are relative to the facing, while the Flickstep commands are absolute: 'j' is Left and
// 'k' is Right whichever way the fighter looks. When both sides are held with Travel or Flickstep,
// the side behind the fighter wins, so facing left gives 'k' and facing right gives 'j'.
TEST_F(CommandTest, ComposesOneCommandFromTheHeldInputs) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t facingLeft;
    char command;
    int32_t upChord = 0;
    int32_t downChord = 0;
    bool useJoystick = false;
    platform::JoystickReading stick = {};
  } cases[] = {
      {"Right facing right", {kRight}, 0, 'f'},
      {"Left facing left", {kLeft}, 1, 'f'},
      {"Left facing right", {kLeft}, 0, 'b'},
      {"forward and up", {kRight, kUp}, 0, 'l'},
      {"back and up", {kLeft, kUp}, 0, 'L'},
      {"forward and down", {kRight, kDown}, 0, 's'},
      {"back and down", {kLeft, kDown}, 0, 'S'},
      {"up beats down", {kUp, kDown}, 0, 'u'},
      {"down", {kDown}, 0, 'd'},
      {"Fist and Down", {kFist, kDown}, 0, '!'},
      {"Fist, Foot and Down", {kFist, kFoot, kDown}, 0, 't', 1},
      {"Fist and Ki Shot", {kFist, kKiShot}, 0, 'P'},
      {"Fist, Foot and Ki Shot", {kFist, kFoot, kKiShot}, 0, 'P', 1},
      {"Foot and Down", {kFoot, kDown}, 0, '@'},
      {"Foot and Ki Shot", {kFoot, kKiShot}, 0, 'K'},
      {"Ki Shot and Ki Powerup", {kKiShot, kPowerup}, 0, '3', 0, 1},
      {"Ki Powerup beats Travel", {kPowerup, kTravel}, 0, '4'},
      {"Travel", {kTravel}, 0, '5'},
      {"Travel, Up and Down", {kTravel, kUp, kDown}, 0, 'D'},
      {"Travel, Up and forward", {kTravel, kUp, kRight}, 0, 'F'},
      {"Travel with both sides", {kTravel, kLeft, kRight}, 0, 'B'},
      {"Flickstep", {kFlick}, 0, '6'},
      {"Flickstep up", {kFlick, kUp}, 0, 'i'},
      {"Flickstep down after up", {kFlick, kUp, kDown}, 0, 'm'},
      {"Flickstep Left facing right", {kFlick, kLeft}, 0, 'j'},
      {"Flickstep Left facing left", {kFlick, kLeft}, 1, 'j'},
      {"Flickstep Right facing right", {kFlick, kRight}, 0, 'k'},
      {"Flickstep Right facing left", {kFlick, kRight}, 1, 'k'},
      {"Flickstep both facing left", {kFlick, kLeft, kRight}, 1, 'k'},
      {"Flickstep both facing right", {kFlick, kLeft, kRight}, 0, 'j'},
      {"Flickstep down and Left", {kFlick, kDown, kLeft}, 0, 'j'},
      {"stick right facing left", {}, 1, 'b', 0, 0, true, joystick(kHigh, kMid)},
      {"stick up", {}, 0, 'u', 0, 0, true, joystick(kMid, kLow)},
      {"stick diagonal is no direction", {}, 0, 'n', 0, 0, true, joystick(kLow, kLow)},
      {"stick down with keyboard Fist", {kFist}, 0, '!', 0, 0, true, joystick(kMid, kHigh)},
      {"stick button 3", {}, 0, '3', 0, 0, true, joystick(kMid, kMid, 1u << 2)},
      {"stick button 6 and left", {}, 0, 'j', 0, 0, true, joystick(kLow, kMid, 1u << 5)},
      {"stick buttons 1 and 2", {}, 0, 't', 1, 0, true, joystick(kMid, kMid, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases run on back-to-back ticks, so a button used in two neighbouring cases looks held
    // throughout. Without clearing the latches the second case would have its press suppressed as
    // a repeat.
    fighter.fist_latch = fighter.foot_latch = fighter.kishot_latch = 0;
    fighter.status.facing_left = c.facingLeft;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    if (c.useJoystick) holdJoystick(c.stick, now, now + 1);
    tick();
    EXPECT_EQ(fighter.inputs[0], c.command);
    EXPECT_EQ(fighter.commands[0], c.command);
    // The chords are recorded apart from the command. Fist with Foot sets the up chord even when
    // Ki Shot is held too and the command becomes 'P'; Ki Shot with Ki Powerup sets the down chord
    // although the command is plain '3'.
    EXPECT_EQ(fighter.form_up_chord, c.upChord);
    EXPECT_EQ(fighter.form_down_chord, c.downChord);
    // Only plain back and back with down raise the flag; back with up ('L') does not. The flag
    // follows the command alone, since the opponent is not attacking here. The guard animation has
    // further conditions, checked in GuardingNeedsAnAttackOrALiveShotComing.
    EXPECT_EQ(fighter.status.guarding, c.command == 'b' || c.command == 'S' ? 1 : 0);
  }
}

// A held button gives its command on the first tick and is then left out, so adding Down to a held
// Fist yields 'd', not '!'. The exception is a second button: with Fist held from tick 0 and Foot
// only on tick 2, the ticks read '1', 'n', 't' and then '1' again, because the chord lets the
// still held Fist act once more.
TEST_F(CommandTest, HeldButtonsActOnceAndTheHistoriesKeepTheOrder) {
  struct Hold {
    uint8_t key;
    int from, until;
  };
  struct Case {
    const char* what;
    std::vector<Hold> holds;
    const char* acted;
  } cases[] = {
      {"Fist held", {{kFist, 0, 5}}, "1nnnn"},
      {"Fist held, Down added", {{kFist, 0, 5}, {kDown, 2, 5}}, "1nddd"},
      {"Fist pressed twice", {{kFist, 0, 1}, {kFist, 2, 3}}, "1n1"},
      {"Foot held, Down added", {{kFoot, 0, 4}, {kDown, 1, 4}}, "2ddd"},
      {"Ki Shot held", {{kKiShot, 0, 4}}, "3nnn"},
      {"Fist then Foot", {{kFist, 0, 2}, {kFoot, 2, 4}}, "1n2n"},
      {"Foot joins a held Fist", {{kFist, 0, 4}, {kFoot, 2, 3}}, "1nt1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fighter.fist_latch = fighter.foot_latch = fighter.kishot_latch = 0;
    int start = now;
    // Case times are relative to the tick the case starts on, because the clock runs on across
    // cases. The until tick is not part of the hold.
    for (const Hold& h : c.holds) hold(h.key, start + h.from, start + h.until);
    std::string acted = c.acted;
    int n = int(acted.size());
    EXPECT_EQ(run(n), acted);
    // Newest first: the histories hold the same ticks backwards.
    std::string newestFirst(acted.rbegin(), acted.rend());
    EXPECT_EQ(std::string(fighter.commands, size_t(n)), newestFirst);
    EXPECT_EQ(std::string(fighter.inputs, size_t(n)), newestFirst);
    run(1);  // a tick with nothing held between cases
  }
}

// Charging suspends the repeat suppression: each tick with Ki Shot held gives '3' again and adds
// one ki, so 98 becomes 101 after three ticks. The first tick without it releases the charge,
// picks one of the three charge rows by the ki reached, rewinds the animation and empties the ki.
TEST_F(CommandTest, HeldKiShotRepeatsWhileChargingAndReleasingPicksTheRowByKi) {
  fighter.status.charging = 1;
  fighter.status.charge_pending = 1;
  // Index into bigkiattacks of the entry being charged; the release takes its row from that
  // entry's charge_anims.
  fighter.charge_bka = 1;
  int32_t(&anims)[3] = testenv::formOf(fighter).attacks.bigkiattacks[1].charge_anims;
  anims[0] = 60, anims[1] = 61, anims[2] = 62;
  fighter.shown_anim = kLockedRow;
  fighter.status.ki = 98;
  hold(kKiShot, 0, 3);
  EXPECT_EQ(run(3), "333");
  EXPECT_EQ(fighter.status.ki, 101);
  EXPECT_EQ(fighter.status.charging, 1);
  EXPECT_EQ(fighter.kishot_latch, 0);
  tick();  // let go
  EXPECT_EQ(fighter.status.charging, 0);
  EXPECT_EQ(fighter.status.charge_pending, 0);
  EXPECT_EQ(fighter.status.anim, 61);
  EXPECT_EQ(fighter.status.anim_pos, -1);
  EXPECT_EQ(fighter.status.ki, 0);

  // No key is held in these cases, so each tick is a release unless ai_charge keeps the charge
  // going. Up to 100 ki picks the first row, 101 to 200 the second, and more than 200 the third.
  // With ai_charge set, 299 grows to 300 and 300 stays there, the charge goes on and the row is
  // left alone.
  struct Case {
    int32_t ki;
    int32_t aiCharge;
    int32_t anim;
    int32_t kiAfter;
  } cases[] = {{100, 0, 60, 0}, {101, 0, 61, 0},  {200, 0, 61, 0}, {201, 0, 62, 0},
               {300, 0, 62, 0}, {299, 1, 1, 300}, {300, 1, 1, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ki);
    fighter.status.charging = 1;
    fighter.status.anim = 1;
    fighter.status.ki = c.ki;
    fighter.ai_charge = c.aiCharge;
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.charging, c.aiCharge);
  }
}

// States 4 and 5 are those of a fighter being hit. The raw inputs go on being recorded, here '1',
// '1' and then 'd', while the command history repeats the last action, '1'. The step also ends a
// charge, but leaves the reaction's animation and velocity untouched.
TEST_F(CommandTest, WhileBeingHitInputsAreKeptAndTheLastActionRepeats) {
  hold(kFist, 0, 2);
  hold(kDown, 2, 3);
  tick();
  EXPECT_EQ(fighter.status.anim, 15);
  fighter.status.charging = 1;
  fighter.vx = 2;
  for (int32_t state : {4, 5}) {
    fighter.status.state = state;
    fighter.status.anim = 200;
    tick();
  }
  // Fist stayed held: not suppressed, and the punch is not acted on again.
  EXPECT_EQ(std::string(fighter.inputs, 3), "d11");
  EXPECT_EQ(std::string(fighter.commands, 3), "111");
  EXPECT_EQ(fighter.status.charging, 0);
  EXPECT_EQ(fighter.status.anim, 200);
  EXPECT_EQ(fighter.vx, 2);
}

// Negative ki is paid back one per tick, and the held direction is ignored meanwhile. From -2, two
// ticks reach 0 with the stance still set, and only the third tick starts the walk in row 2.
TEST_F(CommandTest, ExhaustionTakesTicksWithoutActions) {
  fighter.status.ki = -2;
  hold(kRight, 0, 3);
  tick();
  tick();
  EXPECT_EQ(fighter.status.ki, 0);
  EXPECT_EQ(fighter.status.anim, 1);
  tick();
  EXPECT_EQ(fighter.status.anim, 2);
}

// Fist is held on the keyboard and button 2 on the stick. If the failed keyboard read had let Fist
// through, the two would combine into 't', so a plain '2' shows that only the stick was counted.
// The error is logged once.
TEST_F(CommandTest, AKeyboardReadErrorIsLoggedAndTheJoystickStillCounts) {
  backend.faults.keyboardRead = DIERR_INPUTLOST;
  hold(kFist, 0, 1);
  holdJoystick(joystick(kMid, kMid, 2), 0, 1);
  tick();
  EXPECT_EQ(fighter.commands[0], '2');
  EXPECT_EQ(logLines(), std::vector<std::string>{DIResultName(DIERR_INPUTLOST)});
}

TEST_F(CommandTest, ASpecialIsRecognisedWhenItsCommandsFallWithinTwentyTicks) {
  // Sequences are written newest first, as the histories are kept: this one is down, then forward,
  // then Fist.
  setSpecial(0, "1fd", 50, 'N');
  testenv::formOf(fighter).attacks.special_count = 1;
  // The window is twenty ticks including the current one, so a down 19 ticks back still counts and
  // one 20 back does not. The order matters, but other commands in between are passed over. A miss
  // falls back to the ordinary punch, row 15 with attack kind 1.
  struct Case {
    const char* what;
    int down, forward, fist;
    bool recognised;
    int kick = -1;
  } cases[] = {
      {"down 19 ticks before Fist", 0, 10, 19, true},
      {"down 20 ticks before Fist", 0, 10, 20, false},
      {"forward before down", 10, 0, 19, false},
      {"on consecutive ticks", 0, 1, 2, true},
      {"with a kick in between", 0, 3, 8, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wipes the histories so that a down or forward left by the previous case cannot complete this
    // one.
    std::memset(fighter.inputs, 'n', sizeof fighter.inputs);
    std::memset(fighter.commands, 'n', sizeof fighter.commands);
    int start = now;
    hold(kDown, start + c.down, start + c.down + 1);
    hold(kRight, start + c.forward, start + c.forward + 1);
    if (c.kick >= 0) hold(kFoot, start + c.kick, start + c.kick + 1);
    hold(kFist, start + c.fist, start + c.fist + 1);
    run(c.fist + 1);
    EXPECT_EQ(fighter.commands[0], '1');
    EXPECT_EQ(fighter.status.anim, c.recognised ? 50 : 15);
    EXPECT_EQ(fighter.status.attack_kind, c.recognised ? 2 : 1);
    run(1);
  }
}

// The kind is matched against the state: 'N' on the ground (0), 'F' in flight (3), 'J' in a jump
// (1 or 2), and 'A' in each of these. On the ground the move sets the base animation, in a jump
// the air animation, and in flight both.
TEST_F(CommandTest, AMoveTakesEffectOnlyInTheStatesItsKindAllows) {
  struct Case {
    int32_t state;
    char kind;
    bool taken;
  } cases[] = {{0, 'N', true}, {0, 'A', true},  {0, 'F', false}, {0, 'J', false}, {3, 'F', true},
               {3, 'A', true}, {3, 'N', false}, {1, 'J', true},  {2, 'A', true},  {1, 'F', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + c.kind);
    resetFighter();
    setSpecial(0, "2", 90, 'N');  // never matches: its command is not this tick's
    setSpecial(1, "1d", 50, c.kind);
    testenv::formOf(fighter).attacks.special_count = 2;
    if (c.state != 0) airborne(c.state);
    fighter.vx = fighter.vy = 3;
    // Puts a down just behind this tick's Fist, which completes "1d" in a single tick.
    preload("d");
    hold(kFist, now, now + 1);
    tick();
    bool flying = c.state == 3, jumping = c.state == 1 || c.state == 2;
    EXPECT_EQ(fighter.status.attack_kind, c.taken ? 2 : 1);
    EXPECT_EQ(fighter.status.anim == 50, c.taken && !jumping);
    EXPECT_EQ(fighter.air_anim == 50, c.taken && (flying || jumping));
    EXPECT_EQ(fighter.air_move, c.taken && jumping ? 1 : 0);
    // A move taken in flight stops the forward motion, which was 3 before the tick, and rewinds
    // the air animation.
    if (c.taken && flying) {
      EXPECT_EQ(fighter.vx, 0);
      EXPECT_EQ(fighter.air_pos, -1);
    }
    if (c.taken && jumping) {
      EXPECT_EQ(fighter.air_action, 1);
    }
  }
}

TEST_F(CommandTest, AMoveStartedByAKiShotSpendsTheBurst) {
  // Both entries match this tick, as the second needs only the current Ki Shot. The first one
  // listed is taken, hence row 50 and not 51.
  setSpecial(0, "3f3", 50, 'N');
  setSpecial(1, "3", 51, 'N');
  testenv::formOf(fighter).attacks.special_count = 2;
  // With no burst used, the shot costs 3 ki (50 to 47) and the move then raises the burst to 3 at
  // no further cost. With the burst already at 3 no shot fires and the move costs 20 ki (50 to
  // 30). Exactly 20 ki is not enough, so neither entry is taken and the timer just counts on from
  // 5 to 6. A taken move sets the timer to 0.
  struct Case {
    int32_t burst, ki;
    int32_t anim, kiAfter, burstAfter, timerAfter;
  } cases[] = {
      {0, 50, 50, 47, 3, 0},  // the ki shot fires, then the move uses up the burst
      {3, 50, 50, 30, 3, 0},  // the burst is spent: the move pays 20
      {3, 20, 1, 20, 3, 6},   // too little ki: no special at all this tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.burst * 1000 + c.ki);
    fighter.status.anim = 1;
    fighter.status.ki = c.ki;
    fighter.kishot_burst = c.burst;
    fighter.kishot_burst_timer = 5;
    fighter.kishot_latch = 0;
    preload("f3");
    hold(kKiShot, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.kishot_burst, c.burstAfter);
    EXPECT_EQ(fighter.kishot_burst_timer, c.timerAfter);
  }
}

TEST_F(CommandTest, ABigKiAttackNeedsMoreKiThanItsPrice) {
  // Wants Fist, which is not pressed in this test, so the search has to go on to entry 1. That
  // also makes the charge_bka check below tell the two entries apart.
  setBigKi(0, "1", 90, 'N', 1);
  int32_t(&anims)[3] = testenv::formOf(fighter).attacks.bigkiattacks[1].charge_anims;
  anims[0] = 61, anims[1] = 62, anims[2] = 63;
  testenv::formOf(fighter).attacks.bigkiattack_count = 2;
  // Cost 2 means a price of 195 ki, and the fighter must hold more than that: 195 is refused, 196
  // leaves 1. Kind 'C' has the same threshold but works only on the ground, takes all the ki at
  // once and leaves a charge pending.
  struct Case {
    char kind;
    int32_t state, ki;
    bool taken;
    int32_t kiAfter;
  } cases[] = {
      {'N', 0, 195, false, 195}, {'N', 0, 196, true, 1},    {'A', 0, 300, true, 105},
      {'C', 0, 196, true, 0},    {'C', 0, 195, false, 195}, {'C', 3, 300, false, 300},
      {'F', 0, 300, false, 300}, {'F', 3, 300, true, 105},  {'J', 1, 250, true, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.state) + " " + std::to_string(c.ki));
    // Starts from a fresh status, so flags set by an attack taken in the last case, such as
    // freeze_opponent and charge_pending, cannot pass for results of this one.
    fighter.status = {};
    fighter.status.y = 180;
    fighter.status.alive = 1;
    fighter.status.life = 300;
    fighter.status.anim = 1;
    fighter.air_anim = 1;
    fighter.air_action = 0;
    if (c.state != 0) airborne(c.state);
    fighter.status.ki = c.ki;
    fighter.foot_latch = 0;
    setBigKi(1, "2", 70, c.kind, 2);
    hold(kFoot, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.freeze_opponent, c.taken ? 1 : 0);
    EXPECT_EQ(fighter.status.attack_kind, c.taken ? 3 : 1);
    if (!c.taken) continue;
    EXPECT_EQ(c.state == 1 ? fighter.air_anim : fighter.status.anim, 70);
    EXPECT_EQ(fighter.status.charge_pending, c.kind == 'C' ? 1 : 0);
    if (c.kind == 'C') {
      EXPECT_EQ(fighter.charge_bka, 1);
    }
  }
}

TEST_F(CommandTest, AMeteoMoveNeedsAFullGauge) {
  setMeteo(0, "2", 80, 'N');
  setMeteo(1, "2", 81, 'L');  // raises a form the fighter does not have: passed over
  testenv::formOf(fighter).attacks.meteo_count = 2;
  // The gauge counts as full from 99. At 98 the press is an ordinary kick, row 16, and the gauge
  // is kept; a taken move empties it.
  for (int32_t meteo : {98, 99, 100}) {
    SCOPED_TRACE(meteo);
    fighter.status.meteo = meteo;
    fighter.status.anim = 1;
    fighter.foot_latch = 0;
    hold(kFoot, now, now + 1);
    tick();
    bool taken = meteo >= 99;
    EXPECT_EQ(fighter.status.anim, taken ? 80 : 16);
    EXPECT_EQ(fighter.status.meteo, taken ? 0 : meteo);
    EXPECT_EQ(fighter.status.attack_kind, taken ? 4 : 1);
  }
  // With the 'L' entry alone in the list, a full gauge is neither spent nor is the form changed.
  setMeteo(0, "2", 81, 'L');
  testenv::formOf(fighter).attacks.meteo_count = 1;
  fighter.status.meteo = 100;
  fighter.foot_latch = 0;
  hold(kFoot, now, now + 1);
  tick();
  EXPECT_EQ(fighter.status.meteo, 100);
  EXPECT_EQ(fighter.form, 0);
}

// The period is the current life plus two ticks: 302 at life 300, 12 at life 10. Each payment is 1
// ki in form 0 and 2 in form 1. Another race or a dead fighter gets nothing.
TEST_F(CommandTest, Race1KiComesBackSoonerAtLowLife) {
  struct Case {
    int32_t race, life, alive, form;
    int period;
    int32_t gain;
  } cases[] = {
      {1, 300, 1, 0, 302, 1}, {1, 10, 1, 0, 12, 1}, {1, 10, 1, 1, 12, 2},
      {0, 10, 1, 0, 0, 0},    {1, 10, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.race) + " " + std::to_string(c.life));
    fighter.race = c.race;
    fighter.status.life = c.life;
    fighter.status.alive = c.alive;
    fighter.form = c.form;
    fighter.status.ki = 0;
    fighter.ki_regen_timer = 0;
    fighter.ki_regenerated = 0;
    std::vector<int> gains;
    // Long enough for two payments at the slowest rate, on ticks 302 and 604, so the spacing can
    // be checked as well as the first one.
    for (int i = 0; i < 700; ++i) {
      int32_t before = fighter.status.ki;
      tick();
      if (fighter.status.ki != before) {
        EXPECT_EQ(fighter.status.ki - before, c.gain);
        gains.push_back(i + 1);
      }
    }
    if (c.period == 0) {
      EXPECT_TRUE(gains.empty());
      EXPECT_EQ(fighter.ki_regenerated, 0);
      continue;
    }
    ASSERT_GE(gains.size(), 2u);
    EXPECT_EQ(gains[0], c.period);
    for (size_t k = 1; k < gains.size(); ++k) EXPECT_EQ(gains[k] - gains[k - 1], c.period);
    EXPECT_EQ(fighter.ki_regenerated, 1);
  }
  // Full ki takes no more, but the regeneration still counts as paid out.
  fighter.race = 1;
  fighter.status.alive = 1;
  fighter.status.life = 10;
  fighter.status.ki = 300;
  fighter.ki_regen_timer = 0;
  fighter.ki_regenerated = 0;
  // At life 10 the twelfth tick is the one that pays out.
  run(12);
  EXPECT_EQ(fighter.status.ki, 300);
  EXPECT_EQ(fighter.ki_regenerated, 1);
}

// Holding back gives guard row 30, or 31 when crouching, only if the opponent shows an attack
// frame ('A' or 'H') or has a live shot; otherwise it is the backward walk, row 3. A new guard
// starts at position 0 while a walk starts at -1, and a guard already playing keeps its position.
TEST_F(CommandTest, GuardingNeedsAnAttackOrALiveShotComing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    char foeEvent;
    int shot;  // -1 none, else a slot with live 1; 100 + slot: active but spent
    int32_t animBefore, posBefore;
    int32_t anim, pos;
  } cases[] = {
      {"nothing coming", {kLeft}, 'M', -1, 1, 3, 3, -1},
      {"an attack frame", {kLeft}, 'A', -1, 1, 3, 30, 0},
      {"a follow-up attack frame, crouching", {kLeft, kDown}, 'H', -1, 1, 3, 31, 0},
      {"a live shot", {kLeft}, 'M', 7, 1, 3, 30, 0},
      {"a spent shot", {kLeft}, 'M', 107, 1, 3, 3, -1},
      {"already guarding", {kLeft}, 'A', -1, 30, 4, 30, 4},
      {"forward is no guard", {kRight}, 'A', -1, 1, 3, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    foe = {};
    foe.current_frame.event = c.foeEvent;
    if (c.shot >= 100)
      foe.shots[c.shot - 100].active = 1;
    else if (c.shot >= 0)
      foe.shots[c.shot].live = 1;
    fighter.status.anim = c.animBefore;
    fighter.status.anim_pos = c.posBefore;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.anim_pos, c.pos);
  }
}

// Bindings, counts and lengths outside their ranges must act as if absent, leaving a plain punch.
TEST_F(CommandTest, NumbersFromFilesNeverReachOutsideTheirTables) {
  // The bindings for Up and Down. Both keys are held below, yet the command is '1' and not '!', so
  // a binding outside the key range reads as not pressed.
  cmd::controls.keys[0] = 999;
  cmd::controls.keys[1] = -1;
  testenv::formOf(fighter).attacks.special_count = 1000;
  testenv::formOf(fighter).attacks.bigkiattack_count = 1000;
  testenv::formOf(fighter).attacks.meteo_count = 1000;
  for (SpecialEntry& e : testenv::formOf(fighter).attacks.specials) {
    // Each character equals this tick's Fist command, so the entry is not ruled out by a mismatch
    // on the newest command.
    std::memset(e.seq, '1', sizeof e.seq);  // no terminator
    e.len = 40;
    e.kind = 'Z';
  }
  for (bigkiattack& e : testenv::formOf(fighter).attacks.bigkiattacks) e.len = -4;
  // A full gauge, so that the meteo list with its oversized count comes into play too.
  fighter.status.meteo = 100;
  hold({kUp, kDown, kFist}, 0, 1);
  tick();
  EXPECT_EQ(fighter.commands[0], '1');
  EXPECT_EQ(fighter.status.anim, 15);

  // A charge whose entry number is out of the list ends in the stance.
  fighter.shown_anim = kLockedRow;
  fighter.status.charging = 1;
  fighter.charge_bka = 77;
  tick();
  EXPECT_EQ(fighter.status.anim, 1);
  EXPECT_EQ(fighter.status.charging, 0);
}
