// The computer opponent's actions: movement and jumps, plain attacks, specials, big ki attacks
// and Meteo combos.
#include "opponent_fixture.h"
#include "shell/random.h"
#include "support/fighter_content.h"

namespace {

// What an action leaves of the fields it may touch.
struct Outcome {
  // The braces in the case tables fill these by position: {13, -1, 6, 1, 98} is row 13 just
  // started, state 6, attack kind 1 and 98 ki left.
  int32_t anim, anim_pos, state, attack_kind, ki;
};

Outcome outcome(const Warrior& w) {
  const WarriorStatus& s = w.status;
  return {s.anim, s.anim_pos, s.state, s.attack_kind, s.ki};
}

void expectOutcome(const Outcome& want) {
  Outcome got = outcome(fighter);
  EXPECT_EQ(got.anim, want.anim);
  EXPECT_EQ(got.anim_pos, want.anim_pos);
  EXPECT_EQ(got.state, want.state);
  EXPECT_EQ(got.attack_kind, want.attack_kind);
  EXPECT_EQ(got.ki, want.ki);
}

}  // namespace

// An action that does nothing is recognised by the outcome {50, 5, 6, 1, ki}, the values that busy
// sets.
class MovesTest : public OpponentTest {
 protected:
  // A fighter in the middle of something else: row 50 at position 5, state 6, striking.
  static void busy(int32_t ki) {
    build(fighter, 100);
    fighter.status.anim = 50;
    fighter.status.anim_pos = 5;
    fighter.status.state = 6;
    fighter.status.attack_kind = 1;
    fighter.status.ki = ki;
  }
};

// Codes 0, 1, 2 and 6 return the fighter to state 0 with attack_kind 0. Code 7 takes off into
// state 3 with a vy of -5; it costs no ki but is refused at 0. Codes 8 and 9 cost 2 ki, or 1 with
// always_fly.
TEST_F(MovesTest, GroundMovementCodes) {
  struct Case {
    int32_t code, ki, alwaysFly;
    Outcome want;
    float vy;
  } cases[] = {
      {0, 100, 0, {2, -1, 0, 0, 100}, 0},
      {1, 100, 0, {3, -1, 0, 0, 100}, 0},
      {2, 100, 0, {4, -1, 0, 0, 100}, 0},
      {6, 100, 0, {1, 5, 0, 0, 100}, 0},  // the stance is shown already: not restarted
      {7, 100, 0, {9, -1, 3, 1, 100}, -5},
      {8, 100, 0, {13, -1, 6, 1, 98}, 0},
      {8, 100, 1, {13, -1, 6, 1, 99}, 0},
      {9, 100, 0, {14, -1, 0, 0, 98}, 0},
      {9, 100, 1, {14, -1, 0, 0, 99}, 0},
      {7, 0, 0, {50, 5, 6, 1, 0}, 0},
      {8, 0, 0, {50, 5, 6, 1, 0}, 0},
      {9, 0, 1, {50, 5, 6, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " ki " << c.ki);
    busy(c.ki);
    fighter.always_fly = c.alwaysFly;
    fighter.ai_move = c.code;
    AI_Ground_Move(fighter, gameRandom);
    expectOutcome(c.want);
    EXPECT_FLOAT_EQ(fighter.vy, c.vy);
    EXPECT_EQ(fighter.ai_move, c.code);
  }
}

// After a turn the code itself is exchanged: 0 becomes 1 and shows row 3. Codes 4 and 5 swap their
// rows, 7 for 6, before the jump resets the code to 6. The new facing is then stored, so one turn
// swaps only once.
TEST_F(MovesTest, TurningAroundSwapsForwardAndBack) {
  struct Case {
    int32_t code, lastFacing, anim, moveAfter;
  } cases[] = {
      {0, 1, 3, 1}, {1, 1, 2, 0}, {4, 1, 7, 6}, {5, 1, 6, 6},
      {2, 1, 4, 2}, {0, 0, 2, 0}, {4, 0, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " last facing " << c.lastFacing);
    // A high jump needs more than 10 ki, so with 5 the unseeded draw cannot change the result.
    busy(5);
    fighter.ai_move = c.code;
    fighter.ai_last_facing = c.lastFacing;
    AI_Ground_Move(fighter, gameRandom);
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.ai_move, c.moveAfter);
    EXPECT_EQ(fighter.ai_last_facing, 0);
  }
}

// A number is drawn with either amount of ki. r % 100 above 90, that is 91 to 99, goes high only
// with more than 10 ki: 11 ki pays 10, leaves 1 and gives state 2 instead of 1. Both jumps reset
// the code, so the next tick does not jump again.
TEST_F(MovesTest, AJumpSometimesGoesHighAndEndsInStanding) {
  for (int32_t ki : {11, 10}) {
    int high = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
      busy(ki);
      fighter.air_action = 1;
      fighter.ai_move = kAiMoveUp;
      int r = draws(seed, 1)[0];
      AI_Ground_Move(fighter, gameRandom);
      ASSERT_EQ(drawnSince(seed), 1);
      bool isHigh = ki > 10 && r % 100 > 90;
      high += isHigh;
      expectOutcome({kRowJumpUp, -1, isHigh ? 2 : 1, 0, isHigh ? ki - 10 : ki});
      EXPECT_EQ(fighter.air_action, 0);
      EXPECT_EQ(fighter.ai_move, kAiMoveStill);
    }
    // The high jump has to occur at least once in 300 seeds with 11 ki; without this check the
    // loop could pass without reaching that branch.
    EXPECT_EQ(high > 0, ki > 10);
  }
}

// With always_fly a jump code changes just the state, to 3, and vy, to -1. The row, the attack
// kind and the code stay, and no number is drawn.
TEST_F(MovesTest, AFighterThatAlwaysFliesTakesOffInsteadOfJumping) {
  for (int32_t ki : {50, 0}) {
    busy(ki);
    fighter.always_fly = 1;
    fighter.ai_move = 4;
    SeedGameRandom(1);
    AI_Ground_Move(fighter, gameRandom);
    EXPECT_EQ(drawnSince(1), 0);
    expectOutcome({50, 5, ki ? 3 : 6, 1, ki});
    EXPECT_FLOAT_EQ(fighter.vy, ki ? -1.0f : 0.0f);
    EXPECT_EQ(fighter.ai_move, 4);
  }
}

// The timer starts at a full period, so kAiMovePeriod plans keep the code left by the jump and the
// next plan chooses again.
TEST_F(MovesTest, StandsAfterAJumpUntilTheMovementIsChosenAgain) {
  rival.status.x = 250;
  fighter.ai_move = kAiMoveUp;
  fighter.ai_move_timer = kAiMovePeriod;
  SeedGameRandom(9);
  AI_Ground_Move(fighter, gameRandom);
  ASSERT_EQ(fighter.ai_move, kAiMoveStill);
  for (int32_t tick = 1; tick <= kAiMovePeriod; ++tick) {
    AI_Plan(fighter, rival.status, gameRandom);
    // The jump's row is put back on each tick so that the stance found below was written by this
    // tick's call, not left from the one before.
    fighter.status.anim = kRowJumpUp;
    AI_Ground_Move(fighter, gameRandom);
    ASSERT_EQ(fighter.status.anim, kRowStance) << tick;
  }
  AI_Plan(fighter, rival.status, gameRandom);
  EXPECT_NE(fighter.ai_move, kAiMoveStill);
}

// Codes 0 to 3 add 1 along their direction and bring the other axis 0.25 closer to 0: code 0 turns
// vx 0 and vy 1 into 1 and 0.75. A speed already at 5 or -5 is not raised. Codes 4 and 5 push
// sideways and upwards together, while 6 to 9 keep the speed.
TEST_F(MovesTest, FlightMovementCodes) {
  struct Case {
    int32_t code, ki;
    float vx, vy;  // before
    int32_t row;
    float vxAfter, vyAfter;
    int32_t kiAfter;
  } cases[] = {
      {0, 100, 0, 1, 11, 1, 0.75f, 100},      {0, 100, 5, 0, 11, 5, 0, 100},
      {1, 100, 0, -1, 12, -1, -0.75f, 100},   {1, 100, -5, 0, 12, -5, 0, 100},
      {2, 100, 0.5f, 0, 10, 0.25f, 1, 100},   {2, 100, 0, 5, 10, 0, 5, 100},
      {3, 100, -0.5f, 0, 9, -0.25f, -1, 100}, {3, 100, 0, -5, 9, 0, -5, 100},
      {4, 100, 0.5f, 0, 11, 1.5f, -1, 100},   {5, 100, 0.5f, 0, 12, -0.5f, -1, 100},
      {6, 100, 1, 1, 8, 1, 1, 100},           {7, 100, 1, 1, 8, 1, 1, 100},
      {8, 100, 1, 1, 13, 1, 1, 98},           {9, 100, 1, 1, 14, 1, 1, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " vx " << c.vx << " vy " << c.vy);
    busy(c.ki);
    fighter.vx = c.vx;
    fighter.vy = c.vy;
    fighter.ai_move = c.code;
    AI_Flight_Move(fighter);
    expectOutcome({c.row, -1, 3, 0, c.kiAfter});
    EXPECT_FLOAT_EQ(fighter.vx, c.vxAfter);
    EXPECT_FLOAT_EQ(fighter.vy, c.vyAfter);
  }
}

// Negative ki stops even code 6, while codes 8 and 9 are refused at 0 already. Code 0 would change
// the vx of 1, so finding it unchanged shows that no push was applied.
TEST_F(MovesTest, FlightDoesNothingExhaustedAndTravelsOnlyWithKi) {
  struct Case {
    int32_t code, ki;
  } cases[] = {{8, 0}, {9, 0}, {0, -1}, {6, -2}, {8, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " ki " << c.ki);
    busy(c.ki);
    fighter.vx = 1;
    fighter.ai_move = c.code;
    AI_Flight_Move(fighter);
    expectOutcome({50, 5, 6, 1, c.ki});
    EXPECT_FLOAT_EQ(fighter.vx, 1);
  }
}

// Ground attacks write anim, while jump and flight attacks write air_anim, except for the flight's
// ki shot, code 5, which writes anim. A ki shot costs 3 ki and on the ground is refused at burst
// 3. The code is cleared even when nothing starts; only ground code 7 is kept.
TEST_F(MovesTest, PlainAttacks) {
  // The flight's attacks draw no random number.
  using Handler = void (*)(Warrior&, Random&);
  // A lambda without captures converts to a function pointer, so this wrapper fits the Handler
  // type.
  constexpr Handler flightAttack = [](Warrior& w, Random&) { AI_Flight_Attack(w); };
  struct Case {
    const char* handler;
    Handler act;
    int32_t state, code, ki, burst;
    int32_t anim, airAnim, attackKind, kiAfter, codeAfter, airAction;
  } cases[] = {
      {"ground", AI_Ground_Attack, 0, 0, 100, 0, 50, 1, 0, 100, 0, 0},
      {"ground", AI_Ground_Attack, 0, 1, 100, 0, 15, 1, 1, 100, 0, 0},
      {"ground", AI_Ground_Attack, 0, 2, 100, 0, 21, 1, 1, 100, 0, 0},
      {"ground", AI_Ground_Attack, 0, 3, 100, 0, 16, 1, 1, 100, 0, 0},
      {"ground", AI_Ground_Attack, 0, 4, 100, 0, 22, 1, 1, 100, 0, 0},
      {"ground", AI_Ground_Attack, 0, 5, 100, 2, 17, 1, 0, 97, 0, 0},
      {"ground", AI_Ground_Attack, 0, 5, 100, 3, 50, 1, 0, 100, 0, 0},
      {"ground", AI_Ground_Attack, 0, 5, 0, 0, 50, 1, 0, 0, 0, 0},
      {"ground", AI_Ground_Attack, 0, 6, 100, 0, 50, 1, 0, 100, 0, 0},  // no row 27
      {"ground", AI_Ground_Attack, 0, 7, 100, 0, 50, 1, 0, 100, 7, 0},
      {"jump", AI_Jump_Attack, 1, 0, 100, 0, 50, 1, 0, 100, 0, 0},
      {"jump", AI_Jump_Attack, 1, 1, 100, 0, 50, 23, 1, 100, 0, 1},
      {"jump", AI_Jump_Attack, 2, 1, 100, 0, 50, 23, 1, 100, 0, 0},
      {"jump", AI_Jump_Attack, 1, 2, 100, 0, 50, 24, 1, 100, 0, 1},
      {"jump", AI_Jump_Attack, 1, 3, 100, 0, 50, 1, 0, 100, 0, 0},
      {"jump", AI_Jump_Attack, 1, 4, 100, 0, 50, 1, 0, 100, 0, 0},
      {"jump", AI_Jump_Attack, 1, 6, 100, 0, 50, 1, 0, 100, 0, 0},
      {"jump", AI_Jump_Attack, 1, 7, 100, 0, 50, 1, 0, 100, 0, 0},
      {"flight", flightAttack, 3, 0, 100, 0, 50, 1, 0, 100, 0, 0},
      {"flight", flightAttack, 3, 1, 100, 0, 50, 15, 1, 100, 0, 0},
      {"flight", flightAttack, 3, 2, 100, 0, 50, 23, 1, 100, 0, 0},
      {"flight", flightAttack, 3, 3, 100, 0, 50, 16, 1, 100, 0, 0},
      {"flight", flightAttack, 3, 4, 100, 0, 50, 24, 1, 100, 0, 0},
      {"flight", flightAttack, 3, 5, 100, 0, 17, 1, 0, 97, 0, 0},
      {"flight", flightAttack, 3, 6, 100, 0, 50, 1, 0, 100, 0, 0},
      {"flight", flightAttack, 3, 7, 100, 0, 50, 1, 0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.handler << " state " << c.state << " code " << c.code);
    busy(c.ki);
    fighter.status.state = c.state;
    // busy leaves a 1 here, which would hide whether the attack set it.
    fighter.status.attack_kind = 0;
    fighter.kishot_burst = c.burst;
    fighter.ai_attack = c.code;
    SeedGameRandom(4);
    c.act(fighter, gameRandom);
    EXPECT_EQ(fighter.status.anim, c.anim);
    EXPECT_EQ(fighter.status.anim_pos, c.anim == 50 ? 5 : -1);
    EXPECT_EQ(fighter.air_anim, c.airAnim);
    EXPECT_EQ(fighter.air_pos, c.airAnim == 1 ? 1 : -1);
    EXPECT_EQ(fighter.status.attack_kind, c.attackKind);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    // The comparison counts as 1 when a ki shot was paid: 100 to 97 ki turns burst 2 into 3, and a
    // refused shot leaves it.
    EXPECT_EQ(fighter.kishot_burst, c.burst + (c.kiAfter == c.ki - 3));
    EXPECT_EQ(fighter.ai_attack, c.codeAfter);
    EXPECT_EQ(fighter.air_action, c.airAction);
    EXPECT_EQ(drawnSince(4), 0);
  }
}

// AI_Ground_Attack leaves code 7 in place, so it lasts until planning replaces it. The timer
// starts at a full period, the loop covers that period, and the plan after it has to give a code
// below kAiAttackFistFoot.
TEST_F(MovesTest, AttackCodeSevenStaysThroughAWholeAttackPeriod) {
  // Close to the opponent the next attack choice cannot be 7: it is replaced only then.
  rival.status.x = 150;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    busy(100);
    fighter.status.state = 0;
    holdChoices(fighter);
    fighter.ai_attack = kAiAttackWait;
    fighter.ai_attack_timer = kAiAttackPeriod;
    SeedGameRandom(seed);
    for (int32_t tick = 0; tick < kAiAttackPeriod; ++tick) {
      AI_Control(fighter, 1, rival.status, gameRandom);
      AI_Ground_Attack(fighter, gameRandom);
      ASSERT_EQ(fighter.ai_attack, kAiAttackWait);
      ASSERT_NE(fighter.status.anim, kRowFist);
    }
    AI_Plan(fighter, rival.status, gameRandom);
    EXPECT_LT(fighter.ai_attack, kAiAttackFistFoot);
  }
}

// r % 5 == 3 takes the stance, so 8 does and 10 does not. The code is cleared either way, so a
// failed try is not repeated on the next tick.
TEST_F(MovesTest, FistAndFootStanceOnAFifthOfTheTries) {
  int stances = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    busy(100);
    fighter.status.state = 0;
    // Without a defined row no number is drawn and the stance is not taken, as ground code 6 in
    // PlainAttacks shows.
    testenv::formOf(fighter).animations[kRowFistFoot].defined = 1;
    fighter.ai_attack = kAiAttackFistFoot;
    int r = draws(seed, 1)[0];
    AI_Ground_Attack(fighter, gameRandom);
    bool stance = r % 5 == 3;
    stances += stance;
    EXPECT_EQ(fighter.status.anim, stance ? kRowFistFoot : 50);
    EXPECT_EQ(fighter.status.state, stance ? kStateFistFoot : kStateStanding);
    EXPECT_EQ(fighter.ai_attack, kAiAttackNone);
    EXPECT_EQ(drawnSince(seed), 1);
  }
  // An even spread gives about 40 stances in 200 tries, so 20 leaves room for chance.
  EXPECT_GT(stances, 20);
}

// The ki is checked before the draw, so 20 ki draws nothing. With 21, r % 100 above 90 takes off
// into state 3, pays 20 and leaves 1. Otherwise only the code is cleared and the jump goes on.
TEST_F(MovesTest, AKiShotCodeInAJumpSometimesTakesOff) {
  for (int32_t ki : {21, 20}) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
      busy(ki);
      fighter.status.state = 1;
      fighter.ai_attack = kAiAttackKiShot;
      int r = draws(seed, 1)[0];
      AI_Jump_Attack(fighter, gameRandom);
      bool off = ki > 20 && r % 100 > 90;
      expectOutcome(off ? Outcome{kRowFlyUp, -1, 3, 0, ki - 20} : Outcome{50, 5, 1, 1, ki});
      EXPECT_EQ(fighter.ai_attack, kAiAttackNone);
      EXPECT_EQ(drawnSince(seed), ki > 20 ? 1 : 0);
    }
  }
}
