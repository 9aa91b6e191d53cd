// The computer opponent's choices: the movement draw and its rules, and the order of the timers.
#include <set>

#include "opponent_fixture.h"
#include "shell/random.h"

namespace {

// Runs AI_Plan on two hand-built fighters and checks the choices it writes into the fighter, the
// timers that pace them and the end of a ki shot burst. The fighter stands at x 100, so the
// rival's x minus 100 is the distance; y grows downwards. The tests share the global fighter,
// rival and random generator. The usual order is to seed the generator, set to 0 the timers whose
// choices are wanted, then call AI_Plan; timers left alone keep the fixture's large value, so
// their choices stay put.
struct Situation {
  const char* name;
  int32_t state;
  int32_t ownY, rivalY;
  int32_t rivalX;  // the fighter stands at x 100
  std::set<int32_t> allowed;
};

}  // namespace

class PlanTest : public OpponentTest {
 protected:
  // The movement code AI_Plan picks, from a given previous one.
  static int32_t pick(int32_t previous) {
    // AI_Plan avoids repeating this code, so it must be set before the call; -1 equals no code and
    // rules nothing out. The timer at 0 makes this very call choose.
    fighter.ai_move = previous;
    fighter.ai_move_timer = 0;
    AI_Plan(fighter, rival.status, gameRandom);
    return fighter.ai_move;
  }
};

// Distances here are 220 (far), 150 (middle), and 50 or 20 (close). Codes 8 and 9 lie beyond the
// modulo 8 of the plain draw and turn up just in some far and close cases.
TEST_F(PlanTest, MovementCodesFollowDistanceAndHeight) {
  // Every allowed code turns up over many seeds, and nothing else.
  const Situation cases[] = {
      {"far on the ground: no back, forward travels", 0, 180, 180, 320, {2, 3, 4, 6, 7, 8}},
      {"close on the ground: no up-forward, back travels back",
       0,
       180,
       180,
       150,
       {0, 2, 3, 5, 6, 7, 9}},
      {"middle distance on the ground: anything", 0, 180, 180, 250, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"under an airborne opponent: jumps and flying up", 0, 180, 120, 250, {3, 4, 5, 7}},
      {"under an airborne opponent, far", 0, 180, 120, 320, {3, 4, 7}},
      {"under an airborne opponent, close", 0, 180, 120, 120, {3, 5, 7}},
      {"flying well below", 3, 150, 100, 250, {3, 4, 5}},
      {"flying well above", 3, 100, 150, 250, {2}},
      {"flying level", 3, 120, 120, 250, {0, 1, 4, 5, 6, 7}},
      {"flying a little below", 3, 120, 110, 250, {0, 1, 4, 5, 6, 7}},
      {"flying a little above", 3, 110, 120, 250, {0, 1, 6, 7}},
      {"flying level and far", 3, 120, 120, 320, {4, 6, 7, 8}},
      {"flying level and close", 3, 120, 120, 150, {0, 5, 6, 7, 9}},
  };
  for (const Situation& c : cases) {
    SCOPED_TRACE(c.name);
    fighter.status.state = c.state;
    fighter.status.y = c.ownY;
    rival.status.y = c.rivalY;
    rival.status.x = c.rivalX;
    std::set<int32_t> seen;
    // 13 situations by 400 seeds make 5200 calls, fewer than the 10000 ticks the fixture gives the
    // other timers, so the movement timer alone runs out.
    for (unsigned seed = 1; seed <= 400; ++seed) {
      SeedGameRandom(seed);
      int32_t previous = -1;  // no earlier choice to differ from
      int32_t m = pick(previous);
      ASSERT_TRUE(c.allowed.count(m)) << "seed " << seed << " picked " << m;
      seen.insert(m);
    }
    // The assertion above catches a forbidden code; this equality catches an allowed code that
    // never came up.
    EXPECT_EQ(seen, c.allowed);
  }
}

TEST_F(PlanTest, TwoSuccessiveMovementChoicesDiffer) {
  const int32_t rivalXs[] = {120, 250, 320};
  // Each row is state, own y, rival y. Flying well above the rival is left out because only code 2
  // fits there, so a repeat cannot be avoided.
  const int32_t heights[][3] = {{0, 180, 180}, {0, 180, 120}, {3, 150, 100}, {3, 120, 120}};
  for (unsigned seed = 1; seed <= 50; ++seed) {
    SeedGameRandom(seed);
    for (int32_t x : rivalXs) {
      for (const auto& h : heights) {
        fighter.status.state = h[0];
        fighter.status.y = h[1];
        rival.status.y = h[2];
        rival.status.x = x;
        // The last choice is carried over from the previous situation, so the rule is also tested
        // across changes of distance and height.
        int32_t previous = fighter.ai_move;
        int32_t m = pick(previous);
        ASSERT_NE(m, previous) << "seed " << seed << " x " << x << " y " << h[1];
      }
    }
  }
}

TEST_F(PlanTest, FlyingWellAboveKeepsGoingDownRatherThanDrawingForever) {
  // Only "down" fits; when it was the last choice too, it is chosen again.
  fighter.status.state = 3;
  fighter.status.y = 100;
  rival.status.y = 150;
  SeedGameRandom(7);
  EXPECT_EQ(pick(2), 2);
  // pick() set the timer to 0, so a full period shows that a choice was made and code 2 was not
  // merely left standing.
  EXPECT_EQ(fighter.ai_move_timer, kAiMovePeriod);
}

TEST_F(PlanTest, ChoicesAreDrawnInOrderOnlyWhenTheirTimersRunOut) {
  // Middle distance (no charge, no big ki attack draw) and far (both drawn); the previous code
  // 9 cannot come out of a first draw at these distances, so the first draw always passes.
  for (int32_t rivalX : {250, 280}) {
    // The distances are 150 and 180. At 180 the movement draw is still unrestricted, while at 220
    // some codes drop out, so a larger x would break the plain modulo 8 below.
    bool far = rivalX - 100 > 160;
    for (unsigned seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(seed);
      // build() ends by holding every timer at 10000, so chooseAll() has to come after it.
      build(fighter, 100);
      rival.status.x = rivalX;
      fighter.ai_move = 9;
      chooseAll(fighter);
      // draws() seeds again when it is done, so AI_Plan starts from the first value listed here.
      std::vector<int> r = draws(seed, 8);
      AI_Plan(fighter, rival.status, gameRandom);
      int i = 0;
      EXPECT_EQ(fighter.ai_move, r[i++] % 8);
      EXPECT_EQ(fighter.ai_guard, r[i++] % 4);
      // Both distances count as at range, which leaves codes 5 to 7: a draw of 10 gives 10 % 3 + 5
      // = 6.
      EXPECT_EQ(fighter.ai_attack, r[i++] % 3 + 5);
      // The index moves on only when far, matching a draw that is skipped otherwise; it ends at 7
      // when far and at 5 when not.
      EXPECT_EQ(fighter.ai_charge, far ? r[i++] % 2 : 0);
      EXPECT_EQ(fighter.ai_special_ok, r[i++] % 2);
      EXPECT_EQ(fighter.ai_bka_ok, far ? r[i++] % 2 : 0);
      EXPECT_EQ(fighter.ai_meteo_ok, r[i++] % 2);
      // This also notices an extra draw whose value went unused.
      EXPECT_EQ(drawnSince(seed), i);
    }
  }
}

TEST_F(PlanTest, EachTimerRestartsAtItsPeriod) {
  rival.status.x = 300;  // far: every timer draws
  chooseAll(fighter);
  // Timers and periods are matched by index, so both lists must keep the same order.
  const int32_t Warrior::*timers[] = {&Warrior::ai_move_timer,   &Warrior::ai_attack_timer,
                                      &Warrior::ai_charge_timer, &Warrior::ai_special_timer,
                                      &Warrior::ai_bka_timer,    &Warrior::ai_meteo_timer};
  const int32_t periods[] = {kAiMovePeriod,    kAiAttackPeriod, kAiChargePeriod,
                             kAiSpecialPeriod, kAiBigKiPeriod,  kAiMeteoPeriod};
  SeedGameRandom(3);
  AI_Plan(fighter, rival.status, gameRandom);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fighter.*timers[i], periods[i]);
  // A choice is made again on the tick after its timer reached 0, and only then.
  for (int32_t tick = 1; tick <= 50; ++tick) {
    AI_Plan(fighter, rival.status, gameRandom);
    for (int i = 0; i < 6; ++i) {
      int32_t period = periods[i];
      // With a period of 10, tick 1 gives 9, tick 10 gives 0 and tick 11 gives 10 again: a full
      // cycle is period + 1 calls.
      int32_t expected = period - tick % (period + 1);
      EXPECT_EQ(fighter.*timers[i], expected) << "timer " << i << " tick " << tick;
    }
  }
}

// Distance 50 is close and 100 is at range. In the last case the height gap of 50 leaves only code
// 0, although the rival is close sideways.
TEST_F(PlanTest, AttackChoiceByDistanceAndFlight) {
  struct Case {
    const char* name;
    int32_t state, ownY, rivalX, rivalY;
    std::set<int32_t> allowed;
  } cases[] = {
      {"close on the ground", 0, 180, 150, 180, {0, 1, 2, 3, 4, 5}},
      {"at range on the ground", 0, 180, 200, 180, {5, 6, 7}},
      {"close in flight", 3, 120, 150, 130, {0, 1, 2, 3, 4}},
      {"at range in flight", 3, 120, 200, 130, {5, 6, 7}},
      {"flying far above or below", 3, 120, 150, 170, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fighter.status.state = c.state;
    fighter.status.y = c.ownY;
    rival.status.x = c.rivalX;
    rival.status.y = c.rivalY;
    std::set<int32_t> seen;
    for (unsigned seed = 1; seed <= 200; ++seed) {
      SeedGameRandom(seed);
      fighter.ai_attack_timer = 0;
      AI_Plan(fighter, rival.status, gameRandom);
      seen.insert(fighter.ai_attack);
    }
    EXPECT_EQ(seen, c.allowed);
  }
}

// The limit is exact: distance 160 allows neither choice, 161 allows both. At 300 ki the charge is
// ruled out but the big ki attack is not.
TEST_F(PlanTest, ChargeAndBigKiAttackOnlyFromAfar) {
  struct Case {
    int32_t rivalX, ki;
    bool charge, bigKi;  // can come out set
  } cases[] = {{260, 100, false, false}, {261, 100, true, true}, {261, 300, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rivalX);
    rival.status.x = c.rivalX;
    fighter.status.ki = c.ki;
    bool charged = false, bigKi = false;
    for (unsigned seed = 1; seed <= 100; ++seed) {
      SeedGameRandom(seed);
      fighter.ai_charge_timer = fighter.ai_bka_timer = 0;
      AI_Plan(fighter, rival.status, gameRandom);
      // One set result among the seeds is enough for true, while false needs all 100 to stay
      // clear. A 1 left by the previous case must therefore be overwritten by the new choice.
      charged |= fighter.ai_charge == 1;
      bigKi |= fighter.ai_bka_ok == 1;
    }
    EXPECT_EQ(charged, c.charge);
    EXPECT_EQ(bigKi, c.bigKi);
  }
}

TEST_F(PlanTest, KiShotBurstEndsAfterAHundredTicks) {
  fighter.kishot_burst = 3;
  fighter.kishot_burst_timer = 0;
  // The timer counts up from 0 to 100 with the burst intact; the 101st call clears both.
  for (int tick = 1; tick <= 100; ++tick) AI_Plan(fighter, rival.status, gameRandom);
  EXPECT_EQ(fighter.kishot_burst, 3);
  EXPECT_EQ(fighter.kishot_burst_timer, 100);
  AI_Plan(fighter, rival.status, gameRandom);
  EXPECT_EQ(fighter.kishot_burst, 0);
  EXPECT_EQ(fighter.kishot_burst_timer, 0);
  // Without a burst the timer stands still.
  AI_Plan(fighter, rival.status, gameRandom);
  EXPECT_EQ(fighter.kishot_burst_timer, 0);
}
