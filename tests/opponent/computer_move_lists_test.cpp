// The computer opponent's picks from the move tables: specials, big ki attacks, Meteo combos.
#include "opponent_fixture.h"
#include "shell/random.h"
#include "support/fighter_content.h"

namespace {

// Row 60 differs from the starting row 50 and from the 70s and 80s used for big ki attacks and
// Meteo combos, so the row in anim tells which table supplied the move.
constexpr int32_t kMoveRow = 60;

}  // namespace

// withSpecial starts the fighter with values a move would overwrite, such as row 50 at position 5,
// so a field that keeps its value shows that the action left it alone. The big ki and Meteo tests
// start from it too and add their own table.
class SpecialsTest : public OpponentTest {
 protected:
  // A fighter in state `state` whose only special is `seq` of kind `kind`.
  static void withSpecial(int32_t state, const char* seq, char kind, int32_t ki, int32_t burst) {
    // The cases count on this call to put back fields not set below, such as air_move and
    // attack_kind, which an earlier case may have changed.
    build(fighter, 100);
    fighter.status.state = state;
    fighter.status.anim = 50;
    fighter.status.anim_pos = 5;
    fighter.status.ki = ki;
    fighter.vx = fighter.vy = 2;
    fighter.kishot_burst = burst;
    fighter.kishot_burst_timer = 40;
    fighter.ai_special_ok = 1;
    testenv::formOf(fighter).attacks.special_count = 1;
    SpecialEntry& e = testenv::formOf(fighter).attacks.specials[0];
    e = SpecialEntry{};
    // seq has to fit e.seq with its terminator: snprintf cuts a longer one, while len below counts
    // the whole string.
    std::snprintf(e.seq, sizeof e.seq, "%s", seq);
    e.len = int32_t(std::strlen(seq));
    e.animation = kMoveRow;
    e.kind = kind;
  }
};

// For a sequence ending in 3, burst 1 is set to 3 and the timer to 0, with no ki used and no move
// started. With burst 3 the action takes 20 ki, 50 to 30, before it checks the state, so a 'J'
// move on the ground is paid for and still not shown. Exactly 20 ki is not enough.
TEST_F(SpecialsTest, ASpecialEndingInAKiShotCostsTwentyOnceTheBurstIsUsed) {
  struct Case {
    const char* name;
    int32_t state;
    char kind;
    int32_t ki, burst;
    int32_t kiAfter, burstAfter, timerAfter;
    bool acts;
  } cases[] = {
      {"burst left: the burst is spent instead", 0, 'J', 50, 1, 50, 3, 0, false},
      {"burst used: 20 ki even though the move does not fit", 0, 'J', 50, 3, 30, 3, 0, false},
      {"burst used, fitting", 0, 'N', 50, 3, 30, 3, 0, true},
      {"burst used and 20 ki or less: nothing", 0, 'N', 20, 3, 20, 3, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withSpecial(c.state, "1f3", c.kind, c.ki, c.burst);
    AI_Special(fighter, gameRandom);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.kishot_burst, c.burstAfter);
    EXPECT_EQ(fighter.kishot_burst_timer, c.timerAfter);
    EXPECT_EQ(fighter.status.anim, c.acts ? kMoveRow : 50);
    EXPECT_EQ(fighter.status.attack_kind, c.acts ? 2 : 0);
    EXPECT_EQ(fighter.ai_special_ok, 0);
  }
}

// On the ground a move goes to anim alone, in flight to both anim and air_anim, and in a jump to
// air_anim alone, with air_move and air_action set. Kind A fits states 0, 2 and 3 but is refused
// in 4 and 6.
TEST_F(SpecialsTest, ASpecialFitsItsState) {
  struct Case {
    int32_t state;
    char kind;
    bool base, overlay, moves;  // sets anim; sets air_anim; in a jump, moves by the overlay
  } cases[] = {
      {0, 'N', true, false, false},  {0, 'A', true, false, false},  {0, 'F', false, false, false},
      {3, 'F', true, true, false},   {3, 'A', true, true, false},   {3, 'N', false, false, false},
      {1, 'J', false, true, true},   {2, 'A', false, true, true},   {1, 'N', false, false, false},
      {6, 'A', false, false, false}, {4, 'A', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " kind " << c.kind);
    withSpecial(c.state, "2d", c.kind, 100, 0);
    AI_Special(fighter, gameRandom);
    bool acts = c.base || c.overlay;
    EXPECT_EQ(fighter.status.anim, c.base ? kMoveRow : 50);
    EXPECT_EQ(fighter.status.anim_pos, c.base ? -1 : 5);
    EXPECT_EQ(fighter.air_anim, c.overlay ? kMoveRow : 1);
    EXPECT_EQ(fighter.air_move, c.moves ? 1 : 0);
    EXPECT_EQ(fighter.air_action, c.moves ? 1 : 0);
    EXPECT_EQ(fighter.status.attack_kind, acts ? 2 : 0);
    // A move that starts in flight stops the fighter; a refused one, state 3 with kind N, keeps
    // the speed of 2.
    EXPECT_FLOAT_EQ(fighter.vx, c.state == 3 && acts ? 0 : 2);
    EXPECT_EQ(fighter.status.ki, 100);
  }
}

// While charging, the action returns with the permission still 1, so it can be used later. With an
// empty table the permission is spent but no number is drawn, which keeps a count of 0 out of the
// modulo.
TEST_F(SpecialsTest, OnlyWhenAllowedAndNotCharging) {
  struct Case {
    int32_t ok, charge, count, okAfter, drawn;
  } cases[] = {{0, 0, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ok " << c.ok << " charge " << c.charge);
    withSpecial(0, "2d", 'N', 100, 0);
    fighter.ai_special_ok = c.ok;
    fighter.ai_charge = c.charge;
    testenv::formOf(fighter).attacks.special_count = c.count;
    SeedGameRandom(2);
    AI_Special(fighter, gameRandom);
    EXPECT_EQ(fighter.ai_special_ok, c.okAfter);
    EXPECT_EQ(drawnSince(2), c.drawn);
    EXPECT_EQ(fighter.status.anim, c.drawn ? kMoveRow : 50);
  }
}

// The first number drawn, modulo the table's size, is the index: r = 7 gives special 7 % 3 = 1,
// row 61, and big ki attack 7 % 2 = 1, row 71. The first action has no new seed before it, so the
// test counts on draws leaving the generator at the start of the sequence.
TEST_F(SpecialsTest, EachTablePicksARandomEntry) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    int r = draws(seed, 1)[0];
    withSpecial(0, "2d", 'N', 300, 0);
    testenv::formOf(fighter).attacks.special_count = 3;
    for (int i = 0; i < 3; ++i)
      testenv::formOf(fighter).attacks.specials[i] = SpecialEntry{"2d", 2, kMoveRow + i, 'N'};
    AI_Special(fighter, gameRandom);
    EXPECT_EQ(fighter.status.anim, kMoveRow + r % 3);

    // The action above has consumed r, so the sequence is restarted to give the next table the
    // same first number.
    SeedGameRandom(seed);
    fighter.ai_bka_ok = 1;
    testenv::formOf(fighter).attacks.bigkiattack_count = 2;
    for (int i = 0; i < 2; ++i)
      testenv::formOf(fighter).attacks.bigkiattacks[i] = bigkiattack{"3", 1, 70 + i, 'N', 1, {}};
    AI_Big_Ki_Attack(fighter, gameRandom);
    EXPECT_EQ(fighter.status.anim, 70 + r % 2);

    SeedGameRandom(seed);
    fighter.ai_meteo_ok = 1;
    fighter.status.meteo = 100;
    testenv::formOf(fighter).attacks.meteo_count = 2;
    for (int i = 0; i < 2; ++i)
      testenv::formOf(fighter).attacks.meteos[i] = MeteoEntry{"t", 1, 80 + i, 'N'};
    AI_Meteo(fighter, rival.status, gameRandom);
    EXPECT_EQ(fighter.status.anim, 80 + r % 2);
  }
}

// The attack used here costs 195 and needs more than that: 196 ki leaves 1, while 195 starts
// nothing. An attack that does not fit the state keeps its 300 ki, unlike a special ending in a ki
// shot.
TEST_F(SpecialsTest, BigKiAttacksArePaidAndFreezeTheOpponent) {
  struct Case {
    int32_t state;
    char kind;
    int32_t ki;
    bool base, overlay;
    int32_t kiAfter;
  } cases[] = {
      {0, 'N', 196, true, false, 1},    {0, 'N', 195, false, false, 195},
      {0, 'A', 300, true, false, 105},  {0, 'F', 300, false, false, 300},
      {3, 'F', 300, true, true, 105},   {3, 'A', 300, true, true, 105},
      {3, 'C', 300, false, false, 300}, {1, 'J', 300, false, true, 105},
      {2, 'A', 300, false, true, 105},  {6, 'A', 300, false, false, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " kind " << c.kind << " ki " << c.ki);
    withSpecial(c.state, "2d", 'N', c.ki, 0);
    fighter.ai_bka_ok = 1;
    testenv::formOf(fighter).attacks.bigkiattack_count = 1;
    testenv::formOf(fighter).attacks.bigkiattacks[0] = bigkiattack{"3", 1, 70, c.kind, 2, {}};
    AI_Big_Ki_Attack(fighter, gameRandom);
    bool acts = c.base || c.overlay;
    EXPECT_EQ(fighter.ai_bka_ok, 0);
    EXPECT_EQ(fighter.status.anim, c.base ? 70 : 50);
    EXPECT_EQ(fighter.air_anim, c.overlay ? 70 : 1);
    EXPECT_EQ(fighter.air_move, c.overlay && c.state != 3 ? 1 : 0);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
    EXPECT_EQ(fighter.status.freeze_opponent, acts ? 1 : 0);
    EXPECT_EQ(fighter.status.attack_kind, acts ? 3 : 0);
    EXPECT_FLOAT_EQ(fighter.vy, c.state == 3 && acts ? 0 : 2);
  }
}

// Kind C shows the entry's own row first, 70 or 75, and none of the numbers in braces. charge_bka
// keeps the entry's index, 0 or 1, not its row. The 150 ki is gone at once.
TEST_F(SpecialsTest, AChargedBigKiAttackStartsItsCharge) {
  withSpecial(0, "2d", 'N', 150, 0);
  fighter.ai_bka_ok = 1;
  testenv::formOf(fighter).attacks.bigkiattack_count = 2;
  testenv::formOf(fighter).attacks.bigkiattacks[0] = bigkiattack{"3", 1, 70, 'C', 1, {71, 72, 73}};
  testenv::formOf(fighter).attacks.bigkiattacks[1] = bigkiattack{"3", 1, 75, 'C', 1, {76, 77, 78}};
  int r = draws(6, 1)[0];
  AI_Big_Ki_Attack(fighter, gameRandom);
  EXPECT_EQ(fighter.status.anim, r % 2 ? 75 : 70);
  EXPECT_EQ(fighter.charge_bka, r % 2);
  EXPECT_EQ(fighter.status.ki, 0);
  EXPECT_EQ(fighter.status.charge_pending, 1);
  EXPECT_EQ(fighter.status.freeze_opponent, 1);
  EXPECT_EQ(fighter.status.attack_kind, 3);
}

// The gauge has to reach 99, and a combo that starts empties it. Kinds L and S raise the form,
// which is refused with a form_count of 0. With L, 101 ki becomes 50 life, 200 to 250, while 1 ki
// is too little to heal and stays. S uses up the ki without healing.
TEST_F(SpecialsTest, MeteoCombosNeedAFullGauge) {
  struct Case {
    const char* name;
    int32_t state;
    char kind;
    int32_t meteo, formCount, ki;
    bool base, overlay, risesForm;
    int32_t lifeAfter, kiAfter;
  } cases[] = {
      {"gauge at 98", 0, 'N', 98, 0, 100, false, false, false, 200, 100},
      {"on the ground", 0, 'N', 99, 0, 100, true, false, false, 200, 100},
      {"in flight", 3, 'A', 100, 0, 100, true, true, false, 200, 100},
      {"in a jump", 2, 'J', 100, 0, 100, false, true, false, 200, 100},
      {"does not fit", 3, 'J', 100, 0, 100, false, false, false, 200, 100},
      {"raising the form heals", 0, 'L', 100, 1, 101, true, false, true, 250, 0},
      {"raising the form with 1 ki", 0, 'L', 100, 1, 1, true, false, true, 200, 1},
      {"raising for a time", 0, 'S', 100, 1, 100, true, false, true, 200, 0},
      {"no form left to raise", 0, 'L', 100, 0, 100, false, false, false, 200, 100},
      {"raising only on the ground", 3, 'S', 100, 1, 100, false, false, false, 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withSpecial(c.state, "2d", 'N', c.ki, 0);
    fighter.status.life = 200;
    fighter.status.meteo = c.meteo;
    fighter.form_count = c.formCount;
    fighter.ai_meteo_ok = 1;
    testenv::formOf(fighter).attacks.meteo_count = 1;
    testenv::formOf(fighter).attacks.meteos[0] = MeteoEntry{"t", 1, 80, c.kind};
    // Raising the form sets refresh_imports on the rival, so without a rebuild the mark would
    // carry over into the next case.
    build(rival, 220);
    SeedGameRandom(8);
    AI_Meteo(fighter, rival.status, gameRandom);
    bool acts = c.base || c.overlay;
    // A number is drawn even with the gauge at 98, so the draw does not depend on the gauge being
    // full.
    EXPECT_EQ(drawnSince(8), 1);
    EXPECT_EQ(fighter.ai_meteo_ok, 0);
    EXPECT_EQ(fighter.status.anim, c.base ? 80 : 50);
    EXPECT_EQ(fighter.air_anim, c.overlay ? 80 : 1);
    EXPECT_EQ(fighter.status.meteo, acts ? 0 : c.meteo);
    EXPECT_EQ(fighter.status.attack_kind, acts ? 4 : 0);
    EXPECT_EQ(fighter.form, c.risesForm ? 1 : 0);
    EXPECT_EQ(rival.status.refresh_imports, c.risesForm ? 1 : 0);
    EXPECT_EQ(fighter.status.freeze_opponent, c.risesForm ? 1 : 0);
    EXPECT_EQ(fighter.status.timed_form, c.risesForm && c.kind == 'S' ? 1 : 0);
    EXPECT_EQ(fighter.status.life, c.lifeAfter);
    EXPECT_EQ(fighter.status.ki, c.kiAfter);
  }
}
