// Body hits between the fighters, knock-outs, follow-up animations and the meteo gauge.
#include "fighter/tick_fixture.h"
#include "support/fighter_content.h"

using tickfix::frame;
using tickfix::hit;
using tickfix::play;
using tickfix::setRow;

// Fighter a attacks and b defends. strike() calls Apply_Hit directly, so a test sees the effect of
// one hit without movement or animation. tick() updates a alone; b's own handling of its life,
// such as stopping it at 0, runs only where a test calls b.Update.
class CombatTest : public tickfix::FighterTest {
 protected:
  void SetUp() override {
    FighterTest::SetUp();
    b.status.life = 100;
    // A plain frame neither defends nor is untouchable, so hits land unless a test changes it.
    b.status.current_frame = frame();
    b.status.dst_rect = {120, 150, 160, 180};  // touching the attacker's picture at x 100
  }
  // The attacker shows attack frame f for the hit test alone, its picture at 80..120.
  void strike(const FrameRecord& f) {
    testenv::formOf(a).frames[90] = f;
    setRow(a, 90, {90}, 1);
    a.shown_anim = 90;
    a.shown_pos = 0;
    a.status.dst_rect = {80, 150, 120, 180};
    // Cleared before the hit test, so that a 1 afterwards comes from this strike and not from an
    // earlier one.
    a.status.hit_landed = 0;
    a.Apply_Hit(b.status);
  }
  void tick() { a.Update(0, 1, b.status); }
};

// Edges count as part of the picture. The attacker ends at x 120 and y 180, so a target starting
// at 120 or at 180 is hit, and one starting at 121 or 181 is not. The last two cases overlap fully
// but still miss, because of the frame itself.
TEST_F(CombatTest, FramesHitWhenTheirPicturesTouchEvenAtOneEdge) {
  struct Case {
    const char* what;
    FrameRecord f;
    platform::Rect target;
    bool hits;
  } cases[] = {
      {"shared edge", hit(10), {120, 150, 160, 180}, true},
      {"one pixel apart", hit(10), {121, 150, 160, 180}, false},
      {"shared bottom edge", hit(10), {60, 180, 100, 200}, true},
      {"below", hit(10), {60, 181, 100, 200}, false},
      {"'H' frame", hit(10, 'B', 'H'), {120, 150, 160, 180}, true},
      {"plain frame", frame(), {100, 150, 140, 180}, false},
      {"hit class x",
       [] {
         FrameRecord f = hit(10);
         f.hit_class = 'x';
         return f;
       }(),
       {100, 150, 140, 180},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share one defender; without this the damage would add up from case to case.
    b.status.life = 100;
    b.status.dst_rect = c.target;
    strike(c.f);
    EXPECT_EQ(b.status.life, c.hits ? 90 : 100);
    EXPECT_EQ(a.status.hit_landed, c.hits ? 1 : 0);
  }
}

// Race 1 adds half the damage for each form, so 7 points in form 1 cost 7 + 3.5. The fraction is
// dropped from the remaining life and not from the bonus: 89.5 becomes 89, where cutting 3.5 to 3
// first would give 90.
TEST_F(CombatTest, DamageGrowsWithTheFormOfARace1Attacker) {
  struct Case {
    int32_t race, form, damage, life, want;
  } cases[] = {
      {0, 0, 10, 100, 90}, {0, 2, 10, 100, 90},
      {1, 0, 10, 100, 90}, {1, 2, 10, 100, 80},  // double damage in form 2
      {1, 1, 7, 100, 89},                        // 93 - 3.5, truncated
      {1, 1, 7, 5, -5},                          // -2 - 3.5 = -5.5: towards zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "race " << c.race << " form " << c.form);
    a.race = c.race;
    a.form = c.form;
    b.status.life = c.life;
    strike(hit(c.damage));
    EXPECT_EQ(b.status.life, c.want);
  }
}

// The letter of the attack frame picks the reaction row: 'C' gives 202, and the unknown '?' falls
// back to 200. The defender's facing is set to the opposite of the attacker's, wherever the two
// stand.
TEST_F(CombatTest, AHitPutsTheDefenderIntoItsReactionFacingTheAttacker) {
  b.status.falling = 1;
  b.status.anim = 7;
  b.status.anim_pos = 3;
  b.status.facing_left = 0;
  strike(hit(10, 'C'));
  EXPECT_EQ(b.status.anim, 202);
  EXPECT_EQ(b.status.anim_pos, -1);
  EXPECT_EQ(b.status.state, 4);
  EXPECT_EQ(b.status.falling, 0);
  EXPECT_EQ(b.status.facing_left, 1);  // the attacker faces right
  a.status.facing_left = 1;
  strike(hit(10, '?'));
  EXPECT_EQ(b.status.anim, 200);
  EXPECT_EQ(b.status.facing_left, 0);
}

TEST_F(CombatTest, EveryTickInContactHitsAgain) {
  testenv::formOf(a).frames[92] = hit(10);
  // Three entries of one tick each give three hits in a row. The fourth tick is past the row, so
  // life stays at 70.
  setRow(a, 91, {92, 92, 92}, 1);
  play(a, 91);
  for (int32_t life : {90, 80, 70, 70}) {
    tick();
    EXPECT_EQ(b.status.life, life);
    EXPECT_EQ(b.status.anim_pos, -1);
  }
  // While its own move freezes the opponent, the fighter hits nothing.
  a.status.freeze_opponent = 1;
  play(a, 91);
  tick();
  EXPECT_EQ(b.status.life, 70);
  EXPECT_EQ(a.status.hit_landed, 0);
}

TEST_F(CombatTest, UntouchableFramesTakeNoHit) {
  for (char vulnerable : {'P', 'x'}) {
    SCOPED_TRACE(vulnerable);
    b.status.current_frame.vulnerable = vulnerable;
    // Rule 1 gains meteo from a hit taken, so a gauge still at 0 shows that the gain was skipped
    // along with the damage.
    b.status.meteo_rule = 1;
    strike(hit(10));
    EXPECT_EQ(b.status.life, 100);
    EXPECT_EQ(b.status.state, 0);
    EXPECT_EQ(b.status.meteo, 0);
    EXPECT_EQ(a.status.hit_landed, 0);
  }
}

// A guard moves row 30 to 32 and 31 to 33 and sets state 5. The 10 points of the frame are never
// dealt; attack kinds 2 and 3 cost one point, kind 1 nothing. Even without guarding, the row
// restarts and the attacker's hit_landed is set.
TEST_F(CombatTest, DefendingFramesBlockWhenGuardingAndNeverTakeDamage) {
  struct Case {
    int32_t anim, attack_kind, guarding;
    int32_t wantState, wantAnim, wantLife;
  } cases[] = {
      {30, 2, 1, 5, 32, 99},   // a blocked special chips one point
      {31, 2, 1, 5, 33, 99},   // crouching guard
      {30, 1, 1, 5, 32, 100},  // a blocked punch costs nothing
      {17, 3, 1, 5, 17, 99},   // no guard row: the animation stays
      {30, 2, 0, 0, 30, 100},  // defending without holding back: nothing but the turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "anim " << c.anim << " kind " << c.attack_kind << " guarding " << c.guarding);
    b.status.state = 0;
    b.status.life = 100;
    b.status.anim = c.anim;
    b.status.anim_pos = 2;
    b.status.facing_left = 0;
    b.status.guarding = c.guarding;
    b.status.current_frame.event = 'D';
    a.status.attack_kind = c.attack_kind;
    strike(hit(10));
    EXPECT_EQ(b.status.state, c.wantState);
    EXPECT_EQ(b.status.anim, c.wantAnim);
    EXPECT_EQ(b.status.life, c.wantLife);
    EXPECT_EQ(b.status.anim_pos, -1);
    EXPECT_EQ(b.status.facing_left, 1);
    EXPECT_EQ(a.status.hit_landed, 1);
  }
}

TEST_F(CombatTest, ATimedFormAbsorbsOneHit) {
  b.status.timed_form = 1;
  // Both rules would gain from a normal hit, the defender's for taking it and the attacker's for
  // landing it, so the zeros below show that an absorbed hit feeds neither gauge.
  b.status.meteo_rule = 1;
  a.status.meteo_rule = 3;
  strike(hit(10));
  EXPECT_EQ(b.status.timed_form, 0);
  EXPECT_EQ(b.status.state, 4);
  EXPECT_EQ(b.status.life, 100);
  EXPECT_EQ(b.status.meteo, 0);
  EXPECT_EQ(a.status.meteo, 0);
  EXPECT_EQ(a.status.hit_landed, 0);
  // The timed form is used up, so the same strike now does its full 10 points and counts as
  // landed.
  strike(hit(10));
  EXPECT_EQ(b.status.life, 90);
  EXPECT_EQ(a.status.hit_landed, 1);
}

// A gain is 5 points. Rule 3 gains on both sides of a hit, rule 1 when hit, and rule 4 when
// landing a hit of kind 1 but not of kind 2. Rules 2 and 5 gain nothing here.
TEST_F(CombatTest, MeteoGainsFromHitsByRule) {
  struct Case {
    int32_t attackerRule, defenderRule, attack_kind;
    int32_t wantAttacker, wantDefender;
  } cases[] = {
      {3, 0, 2, 5, 0}, {0, 3, 2, 0, 5}, {0, 1, 2, 0, 5}, {4, 0, 1, 5, 0},
      {4, 0, 2, 0, 0}, {2, 5, 1, 0, 0}, {0, 2, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rules " << c.attackerRule << ", " << c.defenderRule);
    a.status.meteo = b.status.meteo = 0;
    a.status.meteo_rule = c.attackerRule;
    b.status.meteo_rule = c.defenderRule;
    a.status.attack_kind = c.attack_kind;
    strike(hit(10));
    EXPECT_EQ(a.status.meteo, c.wantAttacker);
    EXPECT_EQ(b.status.meteo, c.wantDefender);
  }

  // Rule 3 lands one hit and takes one: 10. The gauge stops at 100 on the fighter's tick.
  a.status.meteo = b.status.meteo = 0;
  a.status.meteo_rule = b.status.meteo_rule = 3;
  strike(hit(10));
  // The roles change for one hit: the swapped pictures still share the edge at x 120, now with b
  // on the left.
  std::swap(a.status.dst_rect, b.status.dst_rect);
  testenv::formOf(b).frames[90] = hit(10);
  setRow(b, 90, {90}, 1);
  b.shown_anim = 90;
  b.shown_pos = 0;
  b.Apply_Hit(a.status);
  EXPECT_EQ(a.status.meteo, 10);
  b.status.meteo = 98;
  strike(hit(10));
  // A hit adds its 5 without a limit, 98 to 103; it is Meteo_Stance_Bonus that brings the gauge
  // back to 100.
  EXPECT_EQ(b.status.meteo, 103);
  b.Meteo_Stance_Bonus();
  EXPECT_EQ(b.status.meteo, 100);
}

// Thirty calls in state 6 pay 10 once. The method notices an entry by comparing calls, so it has
// to run once outside state 6 before the next entry pays again.
TEST_F(CombatTest, TheFistFootStanceGivesRule2ItsBonusOncePerEntry) {
  a.status.meteo_rule = 2;
  a.status.state = 6;
  for (int t = 0; t < 30; ++t) a.Meteo_Stance_Bonus();
  EXPECT_EQ(a.status.meteo, 10);
  a.status.state = 0;
  a.Meteo_Stance_Bonus();
  a.status.state = 6;
  a.Meteo_Stance_Bonus();
  EXPECT_EQ(a.status.meteo, 20);
  a.status.meteo_rule = 1;
  a.status.state = 0;
  a.Meteo_Stance_Bonus();
  a.status.state = 6;
  a.Meteo_Stance_Bonus();
  EXPECT_EQ(a.status.meteo, 20);
}

TEST_F(CombatTest, LifeBelowZeroIsSeenOnTheDefendersNextTick) {
  b.status.life = 3;
  strike(hit(10));
  // Apply_Hit leaves the life at 3 - 10 = -7 and alive untouched; the knock-out is decided in the
  // defender's own Update.
  EXPECT_EQ(b.status.life, -7);
  EXPECT_EQ(b.status.alive, 1);
  b.Update(0, 1, a.status);
  EXPECT_EQ(b.status.life, 0);
  EXPECT_EQ(b.status.alive, 0);
}

// The entry after an 'H' frame is a row number, not a picture. A hit jumps to that row, 95; a miss
// skips the entry and goes on at position 2. Entry 900 names no row, so even a hit goes on in row
// 98. In a jump the same happens in air_anim.
TEST_F(CombatTest, HFramesStartTheirFollowUpOnAHitAndPassItOnAMiss) {
  testenv::formOf(a).frames[94] = hit(10, 'B', 'H');
  testenv::formOf(a).frames[96] = frame();
  testenv::formOf(a).frames[97] = frame();
  setRow(a, 93, {94, 95, 96}, 1);  // 95: the follow-up
  setRow(a, 95, {97}, 1);
  setRow(a, 98, {94, 900, 96}, 1);  // a follow-up entry that names no row
  struct Case {
    const char* what;
    int32_t state, row;
    bool touching;
    int32_t wantRow, wantShownRow, wantShownPos;
  } cases[] = {
      {"hit", 0, 93, true, 95, 95, 0},
      {"miss", 0, 93, false, 93, 93, 2},
      {"no such row", 0, 98, true, 98, 98, 2},
      {"hit in a jump", 1, 93, true, 95, 95, 0},
      {"miss in a jump", 1, 93, false, 93, 93, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The touching picture reaches up to y 100, so it meets the attacker both on the ground at 180
    // and in the jump at 120.
    b.status.dst_rect =
        c.touching ? platform::Rect{120, 100, 160, 180} : platform::Rect{200, 150, 240, 180};
    a.status.state = c.state;
    a.status.y = c.state == 1 ? 120 : 180;
    if (c.state == 1) {
      play(a, 5, 0);
      setRow(a, 5, {1, 1, 1, 1}, 1);
      a.air_anim = c.row;
      // One before the first entry, so the coming tick shows entry 0, the 'H' frame.
      a.air_pos = -1;
    } else {
      play(a, c.row);
    }
    tick();
    EXPECT_EQ(c.state == 1 ? a.air_anim : a.status.anim, c.wantRow);
    // The first tick has already switched the row on a hit; it takes this second one to show the
    // new row's first frame, or position 2 after a miss.
    tick();
    EXPECT_EQ(a.shown_anim, c.wantShownRow);
    EXPECT_EQ(a.shown_pos, c.wantShownPos);
  }
}

TEST_F(CombatTest, HugeDamageStopsAtTheEndOfTheRange) {
  a.race = 1;
  a.form = 2;
  // Double damage would leave about -4.29 billion, below what 32 bits can hold. The result stops
  // at INT32_MIN instead of wrapping round to a positive life, so the next Update still sees a
  // knock-out.
  strike(hit(INT32_MAX));
  EXPECT_EQ(b.status.life, INT32_MIN);
  b.Update(0, 1, a.status);
  EXPECT_EQ(b.status.life, 0);
  EXPECT_EQ(b.status.alive, 0);
}
