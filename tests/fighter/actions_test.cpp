// What the commands do: walks, jumps, strikes, ki shots, the ki power-up, flight, travel, jump
// attacks and the Flickstep.
#include <string>
#include <vector>

#include "fighter/command_fixture.h"
#include "support/fighter_content.h"

using namespace cmd;

// Every case plays one tick from the same start: row c.shown on screen at position 3, state 6 and
// attack_kind 4. A move whose row is already showing goes on from position 3, while a newly chosen
// row starts at -1. Fist is the exception: it restarts row 15 even when that row is showing.
// Walking or standing takes state 6 back to 0.
TEST_F(CommandTest, HeldMovesKeepTheirRowAndStrikesRestartIt) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t shown;
    int32_t anim, pos, state, attackKind;
  } cases[] = {
      {"forward, walking", {kRight}, 2, 2, 3, 0, 0},
      {"forward, standing", {kRight}, 1, 2, -1, 0, 0},
      {"back", {kLeft}, 3, 3, 3, 0, 0},
      {"down", {kDown}, 4, 4, 3, 0, 0},
      {"forward and down", {kRight, kDown}, 1, 4, -1, 0, 0},
      {"back and down", {kLeft, kDown}, 4, 4, 3, 0, 0},
      {"nothing", {}, 1, 1, 3, 0, 0},
      {"Travel alone", {kTravel}, 1, 1, 3, 0, 0},
      {"Fist, punching", {kFist}, 15, 15, -1, 6, 1},
      {"Fist and Down", {kFist, kDown}, 1, 21, -1, 6, 1},
      {"Foot", {kFoot}, 1, 16, -1, 6, 1},
      {"Foot and Down", {kFoot, kDown}, 1, 22, -1, 6, 1},
      {"Fist and Foot", {kFist, kFoot}, 1, 27, -1, 6, 4},
      {"Ki Shot without ki", {kKiShot}, 1, 1, 3, 6, 4},
      {"Fist and Ki Shot", {kFist, kKiShot}, 1, 1, 3, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fighter without a reset, so a latch set by one strike would carry over
    // into the next case and could change how its keys are read.
    fighter.fist_latch = fighter.foot_latch = fighter.kishot_latch = 0;
    fighter.shown_anim = fighter.status.anim = c.shown;
    // Position 3 serves as a marker: finding it again means the row went on, finding -1 means it
    // was started afresh.
    fighter.status.anim_pos = 3;
    // The Fist+Foot stance stands on the ground too: walks end it, strikes leave it.
    fighter.status.state = 6;
    // Starting at 4 tells three outcomes apart: 0 for a walk or stance, 1 for a strike, 4 for a Ki
    // Shot press that changes nothing. For Fist and Foot the expected 6 and 4 equal the start, so
    // row 27 and position -1 are what show that the stance was taken.
    fighter.status.attack_kind = 4;
    // The end of the window is exclusive: the key is down for the coming tick and up again in the
    // next case.
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.anim_pos, c.pos);
    EXPECT_EQ(fighter.status.state, c.state);
    EXPECT_EQ(fighter.status.attack_kind, c.attackKind);
  }
  // Without row 27 the Fist+Foot stance is not taken.
  testenv::formOf(fighter).animations[27].defined = 0;
  // The loop leaves state 6 behind, which would look like a stance just taken. From 0, a 6 after
  // the tick could come from nowhere else.
  fighter.status.state = 0;
  fighter.fist_latch = fighter.foot_latch = 0;
  hold({kFist, kFoot}, now, now + 1);
  tick();
  EXPECT_EQ(fighter.status.state, 0);
  EXPECT_NE(fighter.status.anim, 27);
}

// The high jump is state 2, the ordinary one state 1. It costs 10 ki but needs more than 10: 11 ki
// leaves 1, while 10 ki gives an ordinary jump and stays 10. Up with forward after Down gets it as
// well, in row 6.
TEST_F(CommandTest, UpStraightAfterDownIsAHighJumpForTenKi) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    bool downFirst;
    int32_t ki;
    int32_t anim, state, kiAfter;
  } cases[] = {
      {"30 ki", {kUp}, true, 30, 5, 2, 20},
      {"11 ki", {kUp}, true, 11, 5, 2, 1},
      {"10 ki", {kUp}, true, 10, 5, 1, 10},
      {"no down before", {kUp}, false, 30, 5, 1, 30},
      {"forward", {kUp, kRight}, true, 30, 6, 2, 20},
      {"back", {kUp, kLeft}, false, 30, 7, 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetFighter();
    fighter.status.ki = c.ki;
    // Set beforehand so that the 0 expected below shows the flag is cleared by the time the jump
    // begins.
    fighter.air_action = 1;
    // Down, or nothing, gets a tick of its own, because the high jump depends on what was held
    // before Up and not together with it.
    if (c.downFirst) hold(kDown, now, now + 1);
    tick();
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    // Any value but -1 will do here; it lets the check below see that the jump started its row
    // from the beginning.
    fighter.status.anim_pos = 2;
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.anim_pos, -1);
    EXPECT_EQ(fighter.status.state, c.state);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.air_action, 0);
    EXPECT_EQ(fighter.status.attack_kind, 0);
  }
  // A fighter that always flies takes off instead, when it has ki, keeping its row.
  for (int32_t ki : {5, 0}) {
    SCOPED_TRACE(ki);
    resetFighter();
    fighter.always_fly = 1;
    fighter.status.ki = ki;
    hold(kUp, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, 1);
    // With 5 ki the fighter goes straight to flight, state 3, with an upward speed of 1. With 0 ki
    // Up does nothing at all, not even an ordinary jump, so the state stays 0.
    EXPECT_EQ(fighter.status.state, ki > 0 ? 3 : 0);
    EXPECT_EQ(fighter.vy, ki > 0 ? -1 : 0);
  }
}

// A shot costs 3 ki and plays row 17. Three shots bring 30 down to 21; the fourth press finds the
// burst full, so it costs nothing and the stance row 1 stays.
TEST_F(CommandTest, ABurstHoldsThreeKiShotsUntilItsTimerRunsOut) {
  fighter.status.ki = 30;
  for (int shot = 0; shot < 4; ++shot) {
    SCOPED_TRACE(shot);
    hold(kKiShot, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, shot < 3 ? 17 : 1);
    EXPECT_EQ(fighter.status.ki, 30 - 3 * (shot < 3 ? shot + 1 : 3));
    advance();
    // This tick without the key separates the presses, so that the next hold counts as a new shot
    // and not as the old one still held.
    tick();  // let go
    advance();
  }
  // The refused fourth press is not counted, so the burst stays at its limit of 3.
  EXPECT_EQ(fighter.kishot_burst, 3);
  // The first shot was tick 0; the timer counts every tick after it and passes 100 at 101.
  while (now < 101) tick();
  EXPECT_EQ(fighter.kishot_burst, 3);
  EXPECT_EQ(fighter.kishot_burst_timer, 100);
  // This is tick 101: the timer goes past 100, and both the count and the timer return to 0
  // without any key being pressed.
  tick();
  EXPECT_EQ(fighter.kishot_burst, 0);
  EXPECT_EQ(fighter.kishot_burst_timer, 0);
  hold(kKiShot, now, now + 1);
  tick();
  EXPECT_EQ(fighter.status.anim, 17);
  // The three shots left 21 ki, and the first shot of the new burst takes 3 more.
  EXPECT_EQ(fighter.status.ki, 18);
  EXPECT_EQ(fighter.kishot_burst, 1);
}

// The row follows from the ki before the charge: 99 still plays row 18 although it ends at 101,
// 101 plays row 19 and 200 plays row 20. Charging stops once ki has reached 300, but the last step
// may overshoot, as 299 becomes 301. At 300 the row keeps running and attack_kind ends at 1
// instead of 0.
TEST_F(CommandTest, KiPowerupChargesTwoATickThroughItsThreeRows) {
  struct Case {
    int32_t ki;
    int32_t shown;
    bool flying;
    int32_t anim, pos, kiAfter, attackKind;
  } cases[] = {
      {0, 1, false, 18, -1, 2, 0},      {99, 1, false, 18, -1, 101, 0},
      {101, 18, false, 19, -1, 103, 0}, {150, 19, false, 19, 3, 152, 0},
      {200, 19, false, 20, -1, 202, 0}, {299, 20, false, 20, 3, 301, 0},
      {300, 20, false, 20, 3, 300, 1},  {120, 8, true, 19, -1, 122, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ki);
    resetFighter();
    if (c.flying) airborne(3);
    fighter.status.ki = c.ki;
    fighter.shown_anim = fighter.status.anim = c.shown;
    // Where the row shown is also the one the ki calls for, position 3 survives; a change of row,
    // such as 18 to 19 at 101 ki, gives -1.
    fighter.status.anim_pos = 3;
    hold(kPowerup, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.anim_pos, c.pos);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.attack_kind, c.attackKind);
  }
  // Held from 99: row 18 to 101 ki, then row 19.
  resetFighter();
  fighter.status.ki = 99;
  hold(kPowerup, now, now + 2);
  tick();
  EXPECT_EQ(fighter.status.anim, 18);
  EXPECT_EQ(fighter.status.ki, 101);
  advance();
  tick();
  EXPECT_EQ(fighter.status.anim, 19);
  EXPECT_EQ(fighter.status.anim_pos, -1);
  EXPECT_EQ(fighter.status.ki, 103);
  // A row the file does not define gives no ki.
  resetFighter();
  // At 50 ki the charge would use row 18. With that row undefined the whole command is dropped, so
  // neither the row nor the ki changes.
  testenv::formOf(fighter).animations[18].defined = 0;
  fighter.status.ki = 50;
  hold(kPowerup, now, now + 1);
  tick();
  EXPECT_EQ(fighter.status.anim, 1);
  EXPECT_EQ(fighter.status.ki, 50);
  EXPECT_EQ(fighter.status.attack_kind, 0);
}

// Friction takes 0.25 off each moving axis first, then a held direction adds 1. From rest vx is
// therefore 1.0, and next 1.0 - 0.25 + 1 = 1.75. While one axis is steered, the other loses a
// second 0.25, so vy falls by 0.5 a tick: 2, 1.5, 1.0, 0.5, 0.
TEST_F(CommandTest, FlightSteersAndBothFrictionsSlowIt) {
  airborne(3);
  fighter.vy = 2;
  hold(kRight, now, now + 4);
  const float vy[] = {1.5f, 1.0f, 0.5f, 0.0f};
  const float vx[] = {1.0f, 1.75f, 2.5f, 3.25f};
  for (int i = 0; i < 4; ++i) {
    tick();
    // Exact comparison of floats works because the speeds are multiples of 0.25, which binary
    // floats hold without rounding.
    EXPECT_EQ(fighter.vy, vy[i]);
    EXPECT_EQ(fighter.vx, vx[i]);
  }
  EXPECT_EQ(fighter.status.anim, 11);
  EXPECT_EQ(fighter.status.state, 3);

  // Diagonals show the sideways row, 11 or 12, and not the row for up or down. Travel with Up or
  // Down steers like the key alone: -2 becomes -1.75 by friction and -2.75 by steering.
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    float vx0, vy0;
    float vx, vy;
    int32_t anim;
  } cases[] = {
      {"up and forward", {kUp, kRight}, 0, 0, 1, -1, 11},
      {"up and back", {kUp, kLeft}, 0, 0, -1, -1, 12},
      {"down and forward", {kDown, kRight}, 0, 0, 1, 1, 11},
      {"down and back", {kDown, kLeft}, 0, 0, -1, 1, 12},
      {"back", {kLeft}, 0, 1, -1, 0.5f, 12},
      {"down", {kDown}, 1, 0, 0.5f, 1, 10},
      {"Travel down", {kTravel, kDown}, -1, 0, -0.5f, 1, 10},
      {"up", {kUp}, 0, 0, 0, -1, 9},
      {"Travel up", {kTravel, kUp}, 0, -2, 0, -2.75f, 9},
      {"nothing", {}, 2, -2, 1.75f, -1.75f, 8},
      {"Travel", {kTravel}, 2, 0, 1.75f, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Speeds are set anew because the fighter is not reset between cases and would otherwise keep
    // the speed of the case before.
    fighter.vx = c.vx0;
    fighter.vy = c.vy0;
    fighter.status.anim = 1;
    fighter.status.attack_kind = 1;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.vx, c.vx);
    EXPECT_EQ(fighter.vy, c.vy);
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.state, 3);
    EXPECT_EQ(fighter.status.attack_kind, 0);
  }
}

// Travel forward or back costs 2 ki a tick, or 1 for a fighter that always flies. On the ground it
// is refused at 0 ki; in flight it goes ahead and takes ki below zero, to -2 or -1. Travel with Up
// takes off into state 3 at no cost, but still needs some ki.
TEST_F(CommandTest, TravelCostsKiOnTheGroundAndInFlight) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    bool flying;
    int32_t alwaysFly, ki;
    int32_t anim, kiAfter, state;
  } cases[] = {
      {"forward", {kTravel, kRight}, false, 0, 10, 13, 8, 0},
      {"back", {kTravel, kLeft}, false, 0, 10, 14, 8, 0},
      {"forward, always flying", {kTravel, kRight}, false, 1, 10, 13, 9, 0},
      {"forward without ki", {kTravel, kRight}, false, 0, 0, 1, 0, 0},
      {"up", {kTravel, kUp}, false, 0, 10, 9, 10, 3},
      {"up without ki", {kTravel, kUp}, false, 0, 0, 1, 0, 0},
      {"forward in flight without ki", {kTravel, kRight}, true, 0, 0, 13, -2, 3},
      {"back in flight, always flying", {kTravel, kLeft}, true, 1, 0, 14, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetFighter();
    if (c.flying) airborne(3);
    fighter.always_fly = c.alwaysFly;
    fighter.status.ki = c.ki;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.state, c.state);
  }
  // Travel held keeps its row running.
  resetFighter();
  fighter.status.ki = 10;
  // Row 13 is already showing, so holding Travel forward must not start it again; a restart would
  // put the position at -1.
  fighter.shown_anim = fighter.status.anim = 13;
  fighter.status.anim_pos = 3;
  hold({kTravel, kRight}, now, now + 1);
  tick();
  EXPECT_EQ(fighter.status.anim_pos, 3);
}

// Punches and kicks in the air play in air_anim while the body keeps its row 5; an air_anim of 1
// means no attack. An ordinary jump allows one attack and marks it in air_action, while a high
// jump and flight leave the mark at 0. Down changes the row only in flight: 15 becomes 23 and 16
// becomes 24. Taking off costs 20 ki and needs more than that, so 21 leaves 1. A ki shot uses the
// body's own row.
TEST_F(CommandTest, AirAttacksAndTakingOffFromAJump) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t state, ki, airAction;
    int32_t airAnim, anim, stateAfter, kiAfter, airActionAfter;
  } cases[] = {
      {"jump punch", {kFist}, 1, 0, 0, 23, 5, 1, 0, 1},
      {"jump punch, down held", {kFist, kDown}, 1, 0, 0, 23, 5, 1, 0, 1},
      {"jump kick", {kFoot}, 1, 0, 0, 24, 5, 1, 0, 1},
      {"jump kick in a high jump", {kFoot, kDown}, 2, 0, 0, 24, 5, 2, 0, 0},
      {"a second attack in a jump", {kFist}, 1, 0, 1, 1, 5, 1, 0, 1},
      {"take-off", {kTravel}, 1, 21, 0, 1, 9, 3, 1, 0},
      {"take-off short of ki", {kTravel}, 1, 20, 0, 1, 5, 1, 20, 0},
      {"flying punch", {kFist}, 3, 0, 0, 15, 5, 3, 0, 0},
      {"flying punch, down held", {kFist, kDown}, 3, 0, 0, 23, 5, 3, 0, 0},
      {"flying kick", {kFoot}, 3, 0, 0, 16, 5, 3, 0, 0},
      {"flying kick, down held", {kFoot, kDown}, 3, 0, 0, 24, 5, 3, 0, 0},
      {"flying ki shot", {kKiShot}, 3, 10, 0, 1, 17, 3, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetFighter();
    airborne(c.state);
    fighter.status.anim = fighter.shown_anim = 5;
    fighter.status.ki = c.ki;
    fighter.air_action = c.airAction;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.air_anim, c.airAnim);
    if (c.airAnim != 1) {
      EXPECT_EQ(fighter.air_pos, -1);
      EXPECT_EQ(fighter.status.attack_kind, 1);
    }
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.state, c.stateAfter);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.air_action, c.airActionAfter);
  }
}

// A step costs 100 ki, and the cooldown is 300 after a sideways step, 150 after a vertical one.
// With exactly 100 ki the fighter pays, turns and starts the cooldown but stays where it is. Left
// ends at x 199 facing right and Right at 241 facing left.
TEST_F(CommandTest, FlickstepTeleportsForAHundredKi) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t ki, facingLeft;
    bool flying;
    int32_t x, y, facingAfter, kiAfter, cooldown, state;
  } cases[] = {
      {"Left with 150", {kFlick, kLeft}, 150, 1, false, 199, 180, 0, 50, 300, 0},
      {"Left with exactly 100", {kFlick, kLeft}, 100, 1, false, 100, 180, 0, 0, 300, 0},
      {"Right with 150", {kFlick, kRight}, 150, 0, false, 241, 180, 1, 50, 300, 0},
      {"up with 150", {kFlick, kUp}, 150, 0, false, 100, 75, 0, 50, 150, 3},
      {"up with exactly 100", {kFlick, kUp}, 100, 0, false, 100, 180, 0, 0, 150, 3},
      {"down from the air", {kFlick, kDown}, 250, 0, true, 100, 180, 0, 150, 150, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetFighter();
    if (c.flying) airborne(3);
    fighter.status.ki = c.ki;
    // The sideways cases start with the opposite facing to the one expected, so the turn shows
    // even when the fighter does not move.
    fighter.status.facing_left = c.facingLeft;
    for (uint8_t k : c.keys) hold(k, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.x, c.x);
    EXPECT_EQ(fighter.status.y, c.y);
    EXPECT_EQ(fighter.status.facing_left, c.facingAfter);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.flick_cooldown, c.cooldown);
    EXPECT_EQ(fighter.status.state, c.state);
    EXPECT_EQ(fighter.status.shadow.frames_left, 50);
  }
  // Flickstep alone goes back to the stance of the ground or of flight.
  for (bool flying : {false, true}) {
    resetFighter();
    if (flying) airborne(3);
    fighter.status.ki = 100;
    fighter.status.anim = fighter.shown_anim = 5;
    // Without a direction there is no step, so the 100 ki are kept and just the stance row is
    // restarted.
    hold(kFlick, now, now + 1);
    tick();
    EXPECT_EQ(fighter.status.anim, flying ? 8 : 1);
    EXPECT_EQ(fighter.status.anim_pos, -1);
    EXPECT_EQ(fighter.status.ki, 100);
  }
}

TEST_F(CommandTest, TheFlickstepCooldownRunsOnlyWhileKiIsAtLeastAHundred) {
  fighter.status.ki = 150;
  hold({kFlick, kLeft}, now, now + 1);
  tick();
  ASSERT_EQ(fighter.flick_cooldown, 300);
  ASSERT_EQ(fighter.status.ki, 50);
  // With 50 ki left the cooldown stands still for all ten ticks; after ki is set to 100 the same
  // ten ticks take it from 300 to 290.
  run(10);
  EXPECT_EQ(fighter.flick_cooldown, 300);
  fighter.status.ki = 100;
  run(10);
  EXPECT_EQ(fighter.flick_cooldown, 290);
  // The tick that takes the cooldown to 0 does not step yet; the next one does.
  fighter.flick_cooldown = 1;
  fighter.status.x = 100;
  // The keys stay down for two ticks, so the second one can step without a new press.
  hold({kFlick, kRight}, now, now + 2);
  tick();
  EXPECT_EQ(fighter.flick_cooldown, 0);
  EXPECT_EQ(fighter.status.ki, 100);
  tick();
  EXPECT_EQ(fighter.flick_cooldown, 300);
  EXPECT_EQ(fighter.status.ki, 0);
  EXPECT_EQ(fighter.status.x, 100);  // exactly 100 ki: paid for, no move
}
