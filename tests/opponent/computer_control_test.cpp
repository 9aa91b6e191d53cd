// The computer opponent's tick: what the random pick leads to, guarding, being hit, charging,
// ki regeneration, exhaustion and the race 1 form rules.
#include "opponent_fixture.h"
#include "shell/random.h"
#include "support/fighter_content.h"

namespace {

// Marks each action leaves, so a tick shows which one ran.
constexpr int32_t kSpecialRow = 60;
constexpr int32_t kBigKiRow = 70;
constexpr int32_t kMeteoRow = 80;

}  // namespace

// Each test sets fields of the fighter and its rival, runs AI_Control for one tick or many, and
// reads the result back from the same fields. Where a test rebuilds a fighter in a loop, build()
// comes first and the special settings after it.
class ControlTest : public OpponentTest {
 protected:
  // Every action allowed and able to act, each leaving its own mark.
  static void allowEverything() {
    Warrior& w = fighter;
    w.ai_move = kAiMoveStill;
    w.ai_attack = kAiAttackFist;
    w.ai_special_ok = w.ai_bka_ok = w.ai_meteo_ok = 1;
    // Each attack table gets exactly one entry, at index 0, so whichever entry the tick chooses
    // leads to the one known row.
    testenv::formOf(w).attacks.special_count = 1;
    testenv::formOf(w).attacks.specials[0] = SpecialEntry{"1", 1, kSpecialRow, 'A'};
    testenv::formOf(w).attacks.bigkiattack_count = 1;
    testenv::formOf(w).attacks.bigkiattacks[0] = bigkiattack{"3", 1, kBigKiRow, 'A', 1, {0, 0, 0}};
    testenv::formOf(w).attacks.meteo_count = 1;
    testenv::formOf(w).attacks.meteos[0] = MeteoEntry{"t", 1, kMeteoRow, 'A'};
    w.status.ki = 200;
    w.status.meteo = 100;
    w.ai_guard = 2;  // no guard
  }
};

TEST_F(ControlTest, TheTicksPickChoosesTheAction) {
  struct Case {
    const char* name;
    int32_t state, y;
    // The result of the pick's bands, as anim (or air_anim when an overlay is expected).
    struct Band {
      // Exclusive upper limit of the band, on a pick from 0 to 999; limits must not fall from one
      // band to the next. On the ground a pick of 625 is not below 500 or 625, so it lands in the
      // third band, the special.
      int32_t below;
      int32_t anim;
      bool overlay;
    } bands[5];
  } cases[] = {
      {"on the ground",
       0,
       180,
       {{500, 1, false},
        {625, 15, false},
        {750, kSpecialRow, false},
        {875, kBigKiRow, false},
        {1000, kMeteoRow, false}}},
      {"flying",
       3,
       120,
       {{325, 8, false},
        {625, 15, true},
        {750, kSpecialRow, false},
        {875, kBigKiRow, false},
        {1000, kMeteoRow, false}}},
      {"jumping",
       1,
       120,
       {{625, 23, true},
        {750, kSpecialRow, true},
        {875, kBigKiRow, true},
        {1000, kMeteoRow, true},
        {1000, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int bandsSeen = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
      build(fighter, 100);
      allowEverything();
      fighter.status.state = c.state;
      fighter.status.y = c.y;
      // No band expects row 2, so a tick that left the row alone would fail in the bands that set
      // anim.
      fighter.status.anim = 2;
      // Foretells the tick's first draw. Nothing reseeds between here and AI_Control, so the test
      // relies on draws() leaving the generator at the start of this seed's sequence.
      int r = draws(seed, 1)[0] % 1000;
      AI_Control(fighter, 1, rival.status, gameRandom);
      // The last limit is 1000 and the pick is at most 999, so the search stops inside the table.
      int band = 0;
      while (r >= c.bands[band].below) ++band;
      const auto& want = c.bands[band];
      bandsSeen |= 1 << band;
      EXPECT_EQ(want.overlay ? fighter.air_anim : fighter.status.anim, want.anim)
          << "seed " << seed << " r " << r;
    }
    // One bit for each band reached, so a band that no seed hits fails the test. The jumping case
    // has only four real bands: its fourth already ends at 1000, and the fifth entry is filler
    // that cannot be reached.
    EXPECT_EQ(bandsSeen, c.state == 1 ? 0xF : 0x1F);
  }
}

TEST_F(ControlTest, DisabledControlsDrawOnceAndDoNothing) {
  allowEverything();
  fighter.status.anim = 2;
  chooseAll(fighter);
  SeedGameRandom(11);
  AI_Control(fighter, 0, rival.status, gameRandom);
  // The pick is drawn even with the controls off, so a disabled tick still moves the generator on
  // by one.
  EXPECT_EQ(drawnSince(11), 1);
  EXPECT_EQ(fighter.status.anim, 2);
  // Choosing a move would have set this timer to kAiMovePeriod; 0 shows that none was chosen.
  EXPECT_EQ(fighter.ai_move_timer, 0);
}

TEST_F(ControlTest, ExhaustionRecoversAndHoldsEveryChoice) {
  // Ki below zero is exhaustion: a tick gives back one point (-3 to -2) and takes 0.25 off the
  // speed. The move timer staying at 5 shows that the choices are on hold.
  fighter.status.ki = -3;
  fighter.vx = 1.0f;
  fighter.ai_move_timer = 5;
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.status.ki, -2);
  EXPECT_FLOAT_EQ(fighter.vx, 0.75f);
  EXPECT_EQ(fighter.ai_move_timer, 5);
}

TEST_F(ControlTest, LockedFramesHoldTheChoicesAndSlowTheFlightTwice) {
  fighter.shown_anim = kLockedRow;
  // Two slowing steps of 0.25 take 2.0 to 1.5. The upward speed of 0.25 is used up by the first
  // step, and the second must leave it at 0 instead of pushing it past.
  fighter.vx = 2.0f;
  fighter.vy = -0.25f;
  fighter.ai_move_timer = 5;
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_FLOAT_EQ(fighter.vx, 1.5f);
  EXPECT_FLOAT_EQ(fighter.vy, 0.0f);
  EXPECT_EQ(fighter.ai_move_timer, 5);
}

TEST_F(ControlTest, AChargedAttackIsHeldWhileTheOpponentGuards) {
  fighter.shown_anim = kLockedRow;
  fighter.status.anim = 40;
  fighter.status.charging = 1;
  fighter.status.ki = 0;
  // An index into bigkiattacks, so the count must be at least 2 for entry 1 to be valid. That
  // entry's row 40 is the one being shown, and 41, 42 and 43 are its releases by ki.
  fighter.charge_bka = 1;
  testenv::formOf(fighter).attacks.bigkiattack_count = 2;
  testenv::formOf(fighter).attacks.bigkiattacks[1] = bigkiattack{"3", 1, 40, 'C', 1, {41, 42, 43}};
  rival.status.guarding = 1;
  // Each held tick adds one ki, so 150 ticks from 0 reach 150. This puts the release in the middle
  // range, above 100 and up to 200.
  for (int tick = 1; tick <= 150; ++tick) AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.status.charging, 1);
  EXPECT_EQ(fighter.ai_charge, 1);
  EXPECT_EQ(fighter.status.ki, 150);
  EXPECT_EQ(fighter.status.anim, 40);
  rival.status.guarding = 0;
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.ai_charge, 0);
  EXPECT_EQ(fighter.status.charging, 0);
  EXPECT_EQ(fighter.status.anim, 42);  // the release for a ki between 101 and 200
  EXPECT_EQ(fighter.status.anim_pos, -1);
  // The release spends all the ki, not just the part that chose the row.
  EXPECT_EQ(fighter.status.ki, 0);

  // An opponent that guards while charging its own blow is not hiding: the charge goes.
  fighter.status.charging = 1;
  fighter.status.anim = 40;
  fighter.status.ki = 50;
  rival.status.guarding = 1;
  rival.status.charging = 1;
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.ai_charge, 0);
  EXPECT_EQ(fighter.status.charging, 0);
  EXPECT_EQ(fighter.status.anim, 41);  // the release for a ki up to 100
}

TEST_F(ControlTest, GuardsOnlyAgainstAThreatWithAGuardChoice) {
  enum Threat { kNone, kAttackFrame, kFollowUpFrame, kLiveShot, kDefendingFrame };
  // Indexed by the guard choice. Choices 2 and 3 do not guard, and their -1 is never compared
  // because the check below needs a choice under 2.
  const int32_t guardRow[4] = {kRowGuard, kRowCrouchGuard, -1, -1};
  for (int32_t choice = 0; choice < 4; ++choice) {
    for (Threat threat : {kNone, kAttackFrame, kFollowUpFrame, kLiveShot, kDefendingFrame}) {
      SCOPED_TRACE(testing::Message() << "guard " << choice << " threat " << threat);
      for (unsigned seed = 1; seed <= 20; ++seed) {
        build(fighter, 100);
        build(rival, 220);
        fighter.ai_move = kAiMoveStill;  // stands the fighter in its stance
        fighter.ai_guard = choice;
        fighter.status.anim = 2;
        // A position other than 0, so the check that a new guard row starts from its beginning
        // means something.
        fighter.status.anim_pos = 4;
        if (threat == kAttackFrame) rival.status.current_frame.event = 'A';
        if (threat == kFollowUpFrame) rival.status.current_frame.event = 'H';
        if (threat == kDefendingFrame) rival.status.current_frame.event = 'D';
        // A slot well inside the table: a live shot has to be found wherever it is, not just in
        // the first slot.
        if (threat == kLiveShot) rival.status.shots[17].live = 1;
        SeedGameRandom(seed);
        AI_Control(fighter, 1, rival.status, gameRandom);
        bool threatened = threat != kNone && threat != kDefendingFrame;
        // The flag follows the guard choice alone, threat or not; only the change to a guard row
        // needs a threat.
        EXPECT_EQ(fighter.status.guarding, choice < 2 ? 1 : 0);
        if (threatened && choice < 2) {
          EXPECT_EQ(fighter.status.anim, guardRow[choice]);
          EXPECT_EQ(fighter.status.anim_pos, 0);
        } else {
          EXPECT_TRUE(fighter.status.anim == 1 || fighter.status.anim == 2) << fighter.status.anim;
        }
      }
    }
  }
}

TEST_F(ControlTest, AGuardAlreadyShownKeepsItsPlace) {
  fighter.ai_guard = kAiGuardCrouch;
  fighter.status.anim = kRowCrouchGuard;
  // The threat is still there while the guard is shown. Restarting the row on each such tick would
  // hold it at its first position.
  fighter.status.anim_pos = 3;
  rival.status.current_frame.event = 'A';
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.status.anim, kRowCrouchGuard);
  EXPECT_EQ(fighter.status.anim_pos, 3);
}

TEST_F(ControlTest, AHitWhileStandingRerollsTheGuardFromThree) {
  int seen[3] = {};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    build(fighter, 100);
    fighter.status.state = 4;
    fighter.status.anim = 205;
    fighter.status.charging = 1;
    fighter.ai_guard = 3;
    // The first draw is the tick's usual pick and the second is the new guard. Modulo 3 gives 0 to
    // 2, so the starting choice of 3 cannot come back.
    std::vector<int> r = draws(seed, 2);
    AI_Control(fighter, 1, rival.status, gameRandom);
    ASSERT_EQ(fighter.ai_guard, r[1] % 3);
    // The ASSERT above has already held the guard to 0, 1 or 2, which keeps this index inside the
    // array.
    ++seen[fighter.ai_guard];
    EXPECT_EQ(fighter.status.guarding, fighter.ai_guard < 2 ? 1 : 0);
    EXPECT_EQ(fighter.status.charging, 0);
    EXPECT_EQ(fighter.status.anim, 205);
    EXPECT_EQ(fighter.ai_move_timer, 10000);  // no plan while being hit
  }
  // 300 seeds over three choices average 100 each; 50 leaves room for chance while still catching
  // a choice that is hardly ever made.
  for (int n : seen) EXPECT_GT(n, 50);

  // A blocked hit keeps the choice and draws nothing more.
  build(fighter, 100);
  fighter.status.state = 5;
  fighter.ai_guard = 3;
  SeedGameRandom(5);
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.ai_guard, 3);
  // The single draw is the tick's pick; a new guard would have made it two.
  EXPECT_EQ(drawnSince(5), 1);
}

TEST_F(ControlTest, BeingHitLowOnKiDropsAForm) {
  fighter.race = 1;
  fighter.form = 2;
  fighter.form_count = 2;
  fighter.status.state = 4;
  // Low enough for form 2 to be lost but not form 1, so the first tick drops one form and the
  // second must not drop another.
  fighter.status.ki = 99;
  // Reaction row 203 comes back on import, from the rival's base form.
  testenv::formOf(rival).animations[203].defined = 1;
  rival.status.exported_rows[3] = 0;
  testenv::makeRivals(fighter, rival);
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.form, 1);
  EXPECT_EQ(rival.status.refresh_imports, 1);
  EXPECT_EQ(fighter.Row(203).defined, 1);
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.form, 1);  // 99 is not below 50 for form 1
}

TEST_F(ControlTest, RaceOneRegeneratesKiFasterWithLessLife) {
  fighter.race = 1;
  fighter.form = 1;
  fighter.status.life = 10;
  fighter.status.ki = 50;
  fighter.ki_regen_timer = 0;
  // Twelve ticks at this life bring exactly two ki and leave the timer back at 0, ready for the
  // next round.
  for (int tick = 1; tick <= 12; ++tick) AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.status.ki, 52);
  // Regenerating raises this flag, which the form changes tested below depend on and clear.
  EXPECT_EQ(fighter.ki_regenerated, 1);
  EXPECT_EQ(fighter.ki_regen_timer, 0);

  // Race 0 never regenerates.
  build(fighter, 100);
  fighter.status.life = 10;
  fighter.status.ki = 50;
  for (int tick = 1; tick <= 40; ++tick) AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.status.ki, 50);
}

TEST_F(ControlTest, RaceOneRisesAFormOnATenthOfItsChances) {
  int rises = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    build(fighter, 100);
    fighter.race = 1;
    fighter.form_count = 1;
    fighter.ki_regenerated = 1;
    fighter.ki_regen_timer = 0;
    // Full ki, which a rise needs; the rise then leaves 100 of it.
    fighter.status.ki = 300;
    // Row, position and state all start away from 0, so the resets checked after a rise can be
    // seen.
    fighter.status.anim = 2;
    fighter.status.anim_pos = 5;
    fighter.status.state = 6;
    std::vector<int> r = draws(seed, 2);  // the pick, then the form draw
    AI_Control(fighter, 1, rival.status, gameRandom);
    // One remainder in ten raises the form, and on the other nine it must stay at 0.
    bool rose = r[1] % 10 == 9;
    ASSERT_EQ(fighter.form, rose ? 1 : 0) << seed;
    if (!rose) continue;
    ++rises;
    EXPECT_EQ(fighter.status.ki, 100);
    EXPECT_EQ(fighter.status.anim, 0);
    EXPECT_EQ(fighter.status.anim_pos, 0);
    EXPECT_EQ(fighter.status.state, 0);
    EXPECT_EQ(fighter.ki_regenerated, 0);
    EXPECT_EQ(fighter.status.freeze_opponent, 1);
    EXPECT_EQ(rival.status.refresh_imports, 1);
  }
  // About ten rises are expected from 100 seeds. The floor makes sure the checks after a rise have
  // really run.
  EXPECT_GT(rises, 3);

  // Short of full ki the chance is still drawn; without a regeneration it is not.
  for (int32_t regenerated : {1, 0}) {
    build(fighter, 100);
    fighter.race = 1;
    fighter.form_count = 1;
    fighter.ki_regenerated = regenerated;
    // One point short of the 300 a rise needs, so the form stays whatever is drawn.
    fighter.status.ki = 299;
    SeedGameRandom(3);
    AI_Control(fighter, 1, rival.status, gameRandom);
    EXPECT_EQ(fighter.form, 0);
    // One draw for the pick, plus one for the form when the flag is set: two draws, then one.
    EXPECT_EQ(drawnSince(3), 1 + regenerated);
  }
}

TEST_F(ControlTest, RaceOneDropsAFormToHealWhenBehind) {
  fighter.race = 1;
  fighter.form = 1;
  fighter.form_count = 1;
  fighter.ki_regenerated = 1;
  fighter.status.life = 100;
  // The whole ki is turned into life at half its value, rounded down: 251 / 2 is 125, so 100
  // becomes 225 and the ki ends at 0. The fighter counts as behind because the rival has 200 life.
  fighter.status.ki = 251;
  fighter.status.state = 3;
  fighter.status.y = 120;
  rival.status.life = 200;
  AI_Control(fighter, 1, rival.status, gameRandom);
  EXPECT_EQ(fighter.form, 0);
  EXPECT_EQ(fighter.status.life, 225);
  EXPECT_EQ(fighter.status.ki, 0);
  EXPECT_EQ(fighter.status.state, 3);  // in flight the state is left alone
  EXPECT_EQ(fighter.ki_regenerated, 0);
}

TEST_F(ControlTest, ChargingKiReplacesEveryOtherAction) {
  struct Case {
    // Below 100 ki the charge shows row 18, at 100 row 19 and at 250 row 20. A change of row
    // starts at -1, while a row already shown carries on from its shown position, here 7. At 300
    // the charge is over and the fighter is back in row 1.
    int32_t ki, shownAnim, row, pos;
  } cases[] = {{99, 1, 18, -1}, {100, 19, 19, 7}, {250, 19, 20, -1}, {300, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ki);
    build(fighter, 100);
    // Every other action could run on this tick, so only the charge taking precedence explains the
    // rows expected.
    allowEverything();
    fighter.ai_charge = 1;
    fighter.status.ki = c.ki;
    fighter.shown_anim = c.shownAnim;
    fighter.shown_pos = 7;
    testenv::formOf(fighter).animations[c.shownAnim].steps[7] = 0;
    AI_Control(fighter, 1, rival.status, gameRandom);
    EXPECT_EQ(fighter.status.anim, c.row);
    EXPECT_EQ(fighter.status.anim_pos, c.pos);
    // A charging tick adds two ki, and full ki gains nothing.
    EXPECT_EQ(fighter.status.ki, c.ki < 300 ? c.ki + 2 : 300);
  }
}

TEST_F(ControlTest, LongRunsOverDamagedContentStayInBoundsAndKeepKiInRange) {
  // Counts beyond the tables' room, moves naming rows that do not exist, a shown row outside
  // the table: the sanitizers watch every lookup.
  for (unsigned seed = 1; seed <= 5; ++seed) {
    build(fighter, 100);
    Warrior& w = fighter;
    w.race = 1;
    testenv::formOf(w).attacks.special_count = 1000;
    testenv::formOf(w).attacks.bigkiattack_count = 77;
    testenv::formOf(w).attacks.meteo_count = 9;
    for (SpecialEntry& e : testenv::formOf(w).attacks.specials) e = SpecialEntry{"3", 1, 9999, 'A'};
    for (bigkiattack& e : testenv::formOf(w).attacks.bigkiattacks)
      e = bigkiattack{"3", 1, -7, 'C', 0, {}};
    for (MeteoEntry& e : testenv::formOf(w).attacks.meteos) e = MeteoEntry{"t", 1, 700, 'A'};
    testenv::formOf(w).animations[27].defined = 1;
    w.shown_anim = 5000;
    w.status.ki = 300;
    w.status.meteo = 100;
    chooseAll(w);
    // Seeded once for each run, so all 3000 ticks follow one repeatable sequence.
    SeedGameRandom(seed);
    for (int tick = 0; tick < 3000; ++tick) {
      // The world the update would make, shaken at random.
      rival.status.x = GameRand() % 321;
      rival.status.y = 60 + GameRand() % 121;
      rival.status.current_frame.event = GameRand() % 4 == 0 ? 'A' : 'M';
      w.status.y = GameRand() % 2 ? 180 : 60 + GameRand() % 120;
      w.status.state = GameRand() % 7;
      // About one tick in three shows a row outside the table; the others stay between 0 and 99.
      w.shown_anim = GameRand() % 3 == 0 ? 5000 : GameRand() % 100;
      // Topped up so that meteo attacks, with their bad row, can keep being chosen throughout the
      // run.
      if (tick % 50 == 0) w.status.meteo = 100;
      // The old move, the timer and the heights must be read before AI_Control, which may change
      // the fighter's own fields.
      int32_t move = w.ai_move;
      bool chooses = w.ai_move_timer <= 0;
      // Flying well above the opponent, "down" is the only code left and may repeat.
      bool onlyDown = w.status.state == 3 && w.status.y < rival.status.y - 20;
      AI_Control(w, 1, rival.status, gameRandom);
      ASSERT_GE(w.status.ki, -2);
      // Slightly over 300 is allowed, because a tick can add more than one point: charging from
      // 299 gives 301.
      ASSERT_LE(w.status.ki, 303);
      // A jump shows its row at once and leaves the move at still, which may also have been the
      // move before it.
      bool jumped =
          w.ai_move == kAiMoveStill && w.status.anim >= kRowJumpUp && w.status.anim <= kRowJumpBack;
      // A timer that had run out and now holds the full period means a move was chosen on this
      // tick. That move must differ from the last one, apart from the two exceptions worked out
      // above.
      if (chooses && w.ai_move_timer == kAiMovePeriod && !onlyDown && !jumped) {
        ASSERT_NE(w.ai_move, move) << tick;
      }
    }
  }
}
