// One fighter's tick: the animation cursors and frame events, movement, flight, falling,
// landing and pushing apart. The fighters are computer-driven, so they take no commands.
#include <cstdlib>
#include <set>

#include "fighter/tick_fixture.h"
#include "shell/random.h"
#include "support/fighter_content.h"

using testenv::logLines;
using testenv::writeFile;
using tickfix::frame;
using tickfix::play;
using tickfix::setRow;

class UpdateTest : public tickfix::FighterTest {
 protected:
  void tick(int32_t enabled = 0) { a.Update(enabled, 1, b.status); }
};

TEST_F(UpdateTest, HighJumpShowsEachFrameTwiceWhileTheOverlayRunsEveryTick) {
  for (int32_t f : {10, 11, 12}) testenv::formOf(a).frames[f] = frame();
  for (int32_t f : {20, 21, 22, 23}) testenv::formOf(a).frames[f] = frame();
  setRow(a, 5, {10, 11, 12}, 1);
  setRow(a, 23, {20, 21, 22, 23}, 1);
  a.status.state = 2;
  a.status.y = 100;
  a.status.ki = 50;
  a.status.facing_left = 1;  // the opponent is on the right
  play(a, 5);
  struct Expect {
    int32_t anim_pos, shown_anim, shown_pos;
  } expect[] = {{0, 5, 0}, {0, 5, 0}, {1, 23, 0}, {1, 23, 1}, {2, 23, 2}, {2, 23, 3}};
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    if (t == 2) {  // an air kick starts
      a.air_anim = 23;
      a.air_pos = -1;
    }
    tick();
    EXPECT_EQ(a.status.anim_pos, expect[t].anim_pos);
    EXPECT_EQ(a.shown_anim, expect[t].shown_anim);
    EXPECT_EQ(a.shown_pos, expect[t].shown_pos);
    EXPECT_EQ(a.status.state, 2);
  }
  // The jump ends high up: the fighter flies on, turned to the opponent; the overlay is over.
  tick();
  EXPECT_EQ(a.status.state, 3);
  EXPECT_EQ(a.status.facing_left, 0);
  EXPECT_EQ(a.status.anim, 1);
  EXPECT_EQ(a.air_anim, 1);
  EXPECT_EQ(a.shown_anim, 1);
  EXPECT_EQ(a.status.y, 100);
}

TEST_F(UpdateTest, AnAnimationEndingInTheAirFliesFallsOrStands) {
  testenv::formOf(a).frames[40] = frame();
  setRow(a, 40, {40}, 1);
  struct Case {
    int32_t state, attack_kind, y, ki;
    int32_t wantState, wantFalling, wantKi;
  } cases[] = {
      {1, 1, 100, 50, 3, 0, 50},  // a jump takes to the air
      {1, 1, 180, 50, 0, 0, 50},  // ... or lands in the stance
      {6, 1, 100, 50, 3, 0, 50},  // the Fist+Foot stance too
      {0, 2, 100, 50, 3, 0, 50},  // an attack in the air
      {4, 1, 100, 11, 3, 0, 1},   // a reaction recovers into flight for 10 ki
      {5, 1, 100, 11, 3, 0, 1},   // the same after a blocked hit
      {4, 1, 100, 10, 0, 1, 10},  // ... or falls without enough
      {0, 0, 100, 50, 3, 0, 40},  // thrown up while doing nothing: recovers as well
      {4, 1, 180, 50, 0, 0, 50},  // a reaction on the ground ends standing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " y " << c.y << " ki " << c.ki);
    a.status.state = c.state;
    a.status.attack_kind = c.attack_kind;
    a.status.y = c.y;
    a.status.ki = c.ki;
    a.status.falling = 0;
    a.fall_speed = 1.0f;
    play(a, 40, 0);
    tick();
    EXPECT_EQ(a.status.state, c.wantState);
    EXPECT_EQ(a.status.falling, c.wantFalling);
    EXPECT_EQ(a.status.ki, c.wantKi);
  }
}

TEST_F(UpdateTest, AFallShowsTheReactionsLastFrameUntilItLands) {
  testenv::formOf(a).frames[40] = frame();
  testenv::formOf(a).frames[41] = frame();
  setRow(a, 200, {40, 41}, 1);
  a.status.state = 4;
  a.status.attack_kind = 0;
  a.status.y = 151;
  play(a, 200, 1);
  // The fall speeds up by half each tick: steps 1, 1, 2, 3, 5, 7, 11 (truncated).
  for (int32_t y : {152, 153, 155, 158, 163, 170}) {
    tick();
    EXPECT_EQ(a.status.y, y);
    EXPECT_EQ(a.shown_anim, 200);
    EXPECT_EQ(a.shown_pos, 1);
    EXPECT_EQ(a.status.falling, 1);
    EXPECT_EQ(a.status.state, 0);
  }
  tick();  // 181: landed
  EXPECT_EQ(a.status.y, 180);
  EXPECT_EQ(a.status.falling, 0);
  EXPECT_EQ(a.status.anim, 1);
  EXPECT_EQ(a.status.anim_pos, 0);
  tick();
  EXPECT_EQ(a.fall_speed, 1.0f);
  EXPECT_EQ(a.shown_anim, 1);
}

TEST_F(UpdateTest, RowEndsFollowNextExceptWhileChargingOrKnockedOut) {
  testenv::formOf(a).frames[40] = frame();
  setRow(a, 40, {40}, 41);
  setRow(a, 41, {40}, 1);
  testenv::formOf(a).frames[46] = frame();
  setRow(a, 300, {46}, 1);

  play(a, 40, 0);
  a.status.charging = 1;
  tick();
  EXPECT_EQ(a.status.anim, 40);  // the charge plays the same row again
  EXPECT_EQ(a.status.anim_pos, 0);

  a.status.charging = 0;
  a.status.charge_pending = 1;
  play(a, 40, 0);
  tick();
  EXPECT_EQ(a.status.anim, 41);
  EXPECT_EQ(a.status.charging, 1);
  EXPECT_EQ(a.status.charge_pending, 0);

  // Knocked out: the chain runs on to a row whose next is the stance, then row 300 repeats and
  // the fighter no longer turns.
  a.status.charging = 0;
  a.status.alive = 0;
  a.status.facing_left = 1;
  play(a, 40, 0);
  tick();
  EXPECT_EQ(a.status.anim, 41);
  tick();
  EXPECT_EQ(a.status.anim, 300);
  tick();
  EXPECT_EQ(a.status.anim, 300);
  EXPECT_EQ(a.status.facing_left, 1);
}

TEST_F(UpdateTest, RandomFramesBranchOrPassInTheSameTick) {
  testenv::formOf(a).frames[30] = frame(0, 0, 0, 'R');
  testenv::formOf(a).frames[31] = frame();
  testenv::formOf(a).frames[32] = frame();
  testenv::formOf(a).frames[33] = frame();
  setRow(a, 40, {30, 31}, 1);
  setRow(a, 41, {32}, 1);
  setRow(a, 42, {33}, 1);
  struct Case {
    int32_t dx, dy;
  } cases[] = {{41, -1}, {41, 42}};
  for (const Case& c : cases) {
    testenv::formOf(a).frames[30].dx = c.dx;
    testenv::formOf(a).frames[30].dy = c.dy;
    std::set<int32_t> seen;
    for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << "dy " << c.dy << " seed " << seed);
      SeedGameRandom(seed);
      int32_t chosen = GameRand() % 100 < 50 ? c.dy : c.dx;
      SeedGameRandom(seed);
      play(a, 40);
      tick();
      seen.insert(chosen);
      if (chosen == -1) {
        EXPECT_EQ(a.status.anim, 40);
        EXPECT_EQ(a.shown_pos, 1);
      } else {
        EXPECT_EQ(a.status.anim, chosen);
        EXPECT_EQ(a.shown_anim, chosen);
        EXPECT_EQ(a.shown_pos, 0);
      }
    }
    EXPECT_EQ(seen.size(), 2u);
  }
}

TEST_F(UpdateTest, PowerUpFramesAddLifeAndKiUpTo300) {
  testenv::formOf(a).frames[33] = frame(0, 50, 30, 'p');
  testenv::formOf(a).frames[34] = frame();
  setRow(a, 43, {33, 34}, 1);
  struct Case {
    int32_t life, ki, wantLife, wantKi;
  } cases[] = {{280, 290, 300, 300}, {100, 0, 150, 30}};
  for (const Case& c : cases) {
    a.status.life = c.life;
    a.status.ki = c.ki;
    play(a, 43);
    tick();
    EXPECT_EQ(a.status.life, c.wantLife);
    EXPECT_EQ(a.status.ki, c.wantKi);
    EXPECT_EQ(a.shown_pos, 1);  // the 'p' frame takes no display time
  }
}

TEST_F(UpdateTest, WarpFramesLandInFrontOfOrBehindTheOpponent) {
  testenv::formOf(a).frames[36] = frame(0, 0, 0, '@');
  testenv::formOf(a).frames[37] = frame();
  setRow(a, 45, {36, 37}, 1);
  b.status.x = 200;
  b.status.y = 120;
  struct Case {
    int32_t dx, dy, facing_left, wantX, wantY;
  } cases[] = {
      {1, 1, 0, 195, 120},  {1, 1, 1, 205, 120}, {-1, 0, 0, 205, 180},
      {-1, 0, 1, 195, 180}, {0, 1, 0, 100, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " facing left " << c.facing_left);
    testenv::formOf(a).frames[36].dx = c.dx;
    testenv::formOf(a).frames[36].dy = c.dy;
    a.status.x = 100;
    a.status.y = 180;
    a.status.facing_left = c.facing_left;
    play(a, 45);
    tick();
    EXPECT_EQ(a.status.x, c.wantX);
    EXPECT_EQ(a.status.y, c.wantY);
    EXPECT_EQ(a.shown_pos, 1);
  }
}

TEST_F(UpdateTest, FiringFramesFillTheShotSlotsFromTheRow) {
  testenv::formOf(a).frames[38] = frame(0, 0, 0, 'F');
  testenv::formOf(a).frames[38].shot_count = 2;
  testenv::formOf(a).frames[38].shot_kind = 'V';
  testenv::formOf(a).frames[39] = frame();
  setRow(a, 46, {38, 50, 51, 39}, 1);
  a.status.attack_kind = 2;
  b.status.y = 150;
  play(a, 46);
  tick();
  EXPECT_EQ(a.shown_pos, 3);  // past the shot entries, in the same tick
  EXPECT_EQ(a.next_shot, 2);
  EXPECT_EQ(a.shots_fired, 2);
  for (int i = 0; i < 2; ++i) {
    const Shot& s = a.status.shots[i];
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.live, 1);
    EXPECT_EQ(s.kind, 'V');
    EXPECT_EQ(s.anim, 50 + i);
    EXPECT_EQ(s.dir_x, 1);  // the opponent is to the right
    EXPECT_EQ(s.dir_y, 0);  // and higher up
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 180);
    EXPECT_EQ(s.facing_left, 0);
    EXPECT_EQ(s.attack_kind, 2);
    EXPECT_EQ(s.pos, -1);
    EXPECT_EQ(s.clip_x, -1);
  }
  EXPECT_EQ(a.status.shots[2].active, 0);

  // Level with the opponent the aim is 2; the twentieth and twenty-first shots take slots 19
  // and 0, whatever 0 was doing.
  b.status.x = 100;
  b.status.y = 180;
  a.next_shot = 19;
  a.status.shots[0].anim = 99;
  play(a, 46);
  tick();
  EXPECT_EQ(a.status.shots[19].anim, 50);
  EXPECT_EQ(a.status.shots[0].anim, 51);
  EXPECT_EQ(a.status.shots[0].dir_x, 2);
  EXPECT_EQ(a.status.shots[0].dir_y, 2);
  EXPECT_EQ(a.next_shot, 1);

  // Fired from an air overlay, the entries come from the overlay's row.
  setRow(a, 47, {38, 52, 53, 39}, 1);
  testenv::formOf(a).frames[38].shot_kind = 'S';
  a.status.shots[1].dir_x = 7;
  a.status.state = 3;
  a.status.y = 100;
  a.status.ki = 50;
  play(a, 1);
  a.air_anim = 47;
  a.air_pos = -1;
  tick();
  EXPECT_EQ(a.status.shots[1].anim, 52);
  EXPECT_EQ(a.status.shots[2].anim, 53);
  EXPECT_EQ(a.status.shots[1].kind, 'S');
  EXPECT_EQ(a.status.shots[1].dir_x, 7);  // straight shots keep no aim
  EXPECT_EQ(a.shown_anim, 47);
  EXPECT_EQ(a.shown_pos, 3);
}

TEST_F(UpdateTest, FormFramesAndTheEndOfATimedFormReloadTheFighter) {
  std::vector<uint32_t> px(40 * 30, 0x3366CC);
  testenv::writeBinary("chars/kael/kael.bmp", testenv::makeBmp24(40, 30, px));
  testenv::writeBinary("chars/kael/gold.bmp", testenv::makeBmp24(40, 30, px));
  std::string w = "chars\\kael\\";
  writeFile("chars/kael/kael.dat", "255 0 255 =image= " + w + "kael.bmp =sprite= 0 0 -20 -30 -1");
  writeFile("chars/kael/gold.dat", "255 0 255 =image= " + w + "gold.bmp =sprite= 0 0 -20 -30 -1");
  // Row 44 steps up one form and goes on at row 2, position 0.
  writeFile("chars/kael/kael.ani",
            "1 1 1 -1\n44 35 1 -1\n298 1 1 -1\n-1\n1 0 0 0 MNv 1\n35 1 2 0 lNv 1\n-1\n");
  writeFile("chars/kael/gold.ani", "1 5 1 -1\n2 5 6 1 -1\n-1\n5 0 0 0 MNv 1\n6 0 0 0 MNv 1\n-1\n");
  writeFile("chars/kael/kael.atk", "");
  writeFile("chars/kael/kael.frm",
            "1 " + w + "gold.dat " + w + "gold.ani " + w + "kael.atk undefined");
  FighterContent& content = testenv::contentOf(a);
  IdRecord& id = content.id;
  std::strcpy(id.dat, (w + "kael.dat").c_str());
  std::strcpy(id.ani, (w + "kael.ani").c_str());
  std::strcpy(id.atk, (w + "kael.atk").c_str());
  std::strcpy(id.forms, (w + "kael.frm").c_str());
  std::strcpy(id.sfx, "undefined");
  LoadedForm& base = content.forms[0];
  ASSERT_TRUE(Get_Dat(base.sheet, id.dat) && Get_Ani(base.animations, base.frames, id.ani) &&
              Get_Atk(base.attacks, id.atk));
  base.sounds_undefined = true;
  content.form_count = a.form_count = 1;
  content.readForms();
  ASSERT_TRUE(a.Load_Base_Form()) << testing::PrintToString(logLines());

  a.status.timed_form = 1;
  a.timed_form_active = 1;
  play(a, 44);
  tick();
  EXPECT_EQ(a.form, 1);
  EXPECT_STREQ(a.Sheet().images[0].file, "chars\\kael\\gold.bmp");
  EXPECT_EQ(a.status.anim, 2);
  EXPECT_EQ(a.status.anim_pos, 0);
  EXPECT_EQ(a.shown_anim, 44);  // the form frame itself is what this tick showed
  EXPECT_EQ(a.status.timed_form, 0);
  EXPECT_EQ(a.timed_form_active, 0);
  EXPECT_EQ(b.status.refresh_imports, 1);
  tick();
  EXPECT_EQ(a.shown_anim, 2);
  EXPECT_EQ(a.shown_pos, 1);

  // A timed form that was cleared (by a hit) is taken down on the next tick: row 298.
  a.timed_form_active = 1;
  tick();
  EXPECT_EQ(a.form, 0);
  EXPECT_STREQ(a.Sheet().images[0].file, "chars\\kael\\kael.bmp");
  EXPECT_EQ(a.shown_anim, 298);
  EXPECT_EQ(a.shown_pos, 0);
  EXPECT_EQ(a.timed_form_active, 0);

  // A timed form whose form was lost meanwhile (a race 1 fighter hit with too little ki) ends in
  // the base form, not below it.
  a.timed_form_active = 1;
  tick();
  EXPECT_EQ(a.form, 0);
  EXPECT_STREQ(a.Sheet().images[0].file, "chars\\kael\\kael.bmp");
  EXPECT_EQ(a.shown_anim, 298);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UpdateTest, ATimedFormGivesALifePointEvery76Ticks) {
  a.status.timed_form = 1;
  a.status.life = 100;
  play(a, 1);
  for (int t = 0; t < 75; ++t) tick();
  EXPECT_EQ(a.status.life, 100);
  tick();
  EXPECT_EQ(a.status.life, 101);
  EXPECT_EQ(a.timed_form_active, 1);
  a.status.life = 300;
  for (int t = 0; t < 76; ++t) tick();
  EXPECT_EQ(a.status.life, 300);
}

// The sounds are counted in frames, so the freeze lasts as long with or without a device.
TEST_F(UpdateTest, AFreezingMoveWaitsForItsSoundsAndTheOpponentOnlyDraws) {
  testenv::formOf(a).frames[41] = frame();
  testenv::formOf(a).frames[42] = frame();
  setRow(a, 60, {41, 42}, 1);
  testenv::formOf(b).frames[43] = frame(0, 5);
  setRow(b, 61, {43, 43}, 1);
  play(b, 61, 0);
  b.shown_anim = 61;
  b.shown_pos = 0;
  b.status.ki = 20;

  a.status.freeze_opponent = 1;
  play(a, 60, 1);
  a.sound_left[3] = 4;  // playing for the next three frames
  for (int t = 0; t < 3; ++t) {
    tick();
    EXPECT_EQ(a.shown_anim, 60);
    EXPECT_EQ(a.shown_pos, 1);
    EXPECT_EQ(a.status.freeze_opponent, 1);

    a.status.state = 6;  // would drain the opponent's ki if it were not frozen

    b.status.x = 200 - 10 * t;  // the camera still moves it
    b.Update(1, 1, a.status);
    EXPECT_EQ(b.status.anim_pos, 0);
    EXPECT_EQ(b.status.ki, 20);
    EXPECT_EQ(b.status.x, 200 - 10 * t);
    EXPECT_EQ(b.status.dst_rect.left, 180 - 10 * t);
  }

  tick();
  EXPECT_EQ(a.sound_left[3], 0);
  EXPECT_EQ(a.status.freeze_opponent, 0);
  EXPECT_EQ(a.status.anim, 1);
  a.status.state = 0;
  b.Update(0, 1, a.status);
  EXPECT_EQ(b.status.anim_pos, 1);
  EXPECT_EQ(b.status.x, 175);  // its frame steps it 5 forward, to the left
}

TEST_F(UpdateTest, OpponentsFistFootStanceDrainsKi) {
  b.status.state = 6;
  a.status.ki = 2;
  play(a, 1);
  for (int32_t ki : {1, 0, 0}) {
    tick();
    EXPECT_EQ(a.status.ki, ki);
  }
}

TEST_F(UpdateTest, FlightMovesByTruncatedVelocityAndTurnsAboutPastTheOpponent) {
  setRow(a, 8, {1, 1, 1, 1}, 8);
  struct Case {
    int32_t x;
    float vx, vy;
    int32_t attack_kind, oppX;
    int32_t wantX, wantY, wantFacing;
    float wantVx;
  } cases[] = {
      {100, 4.75f, 2.5f, 0, 300, 104, 122, 0, 4.75f},
      {100, -4.75f, -2.5f, 0, 300, 96, 118, 0, -4.75f},
      {198, 3.0f, 0.0f, 2, 200, 201, 120, 0, 3.0f},   // attacking: no turn
      {198, 3.0f, 0.0f, 0, 200, 201, 120, 1, -3.0f},  // flew past: turns, keeps drifting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " vx " << c.vx);
    a.status.state = 3;
    a.status.ki = 100;
    a.status.x = c.x;
    a.status.y = 120;
    a.status.facing_left = 0;
    a.status.attack_kind = c.attack_kind;
    a.vx = c.vx;
    a.vy = c.vy;
    b.status.x = c.oppX;
    play(a, 8, 0);
    tick();
    EXPECT_EQ(a.status.x, c.wantX);
    EXPECT_EQ(a.status.y, c.wantY);
    EXPECT_EQ(a.status.facing_left, c.wantFacing);
    EXPECT_EQ(a.vx, c.wantVx);
  }
  tick();
  EXPECT_EQ(a.status.x, 204);  // still going right
}

TEST_F(UpdateTest, FlightDrainsKiEvery16TicksOr61WithAlwaysFly) {
  setRow(a, 8, {1, 1, 1, 1}, 8);
  for (int32_t alwaysFly : {0, 1}) {
    a.always_fly = alwaysFly;
    a.status.state = 3;
    a.status.y = 120;
    a.status.ki = 100;
    a.fly_ki_timer = 0;
    play(a, 8);
    int ticks = 0;
    while (a.status.ki == 100 && ticks < 100) {
      tick();
      ++ticks;
    }
    EXPECT_EQ(ticks, alwaysFly ? 61 : 16);
    EXPECT_EQ(a.status.ki, 99);
  }
  // Out of ki and not attacking: the flight ends in a fall.
  a.always_fly = 0;
  a.status.ki = 0;
  a.status.attack_kind = 0;
  tick();
  EXPECT_EQ(a.status.state, 0);
  EXPECT_EQ(a.status.falling, 1);
}

TEST_F(UpdateTest, FrameStepsStayOnScreenAndCornersPushTheAttacker) {
  testenv::formOf(a).frames[44] = frame();
  setRow(a, 70, {44, 44, 44}, 1);
  struct Case {
    int32_t state, x, y, facing_left, dx, dy, oppX;
    int32_t wantX, wantY, wantOppX;
  } cases[] = {
      {0, 318, 180, 0, 5, 0, 220, 320, 180, 220},
      {0, 2, 180, 1, 5, 0, 220, 0, 180, 220},
      {0, 100, 62, 0, 0, -5, 220, 100, 60, 220},
      {4, 315, 180, 1, -4, 0, 250, 319, 180, 248},  // knocked into the right corner
      {4, 8, 180, 0, -5, 0, 60, 3, 180, 62},        // the left one; -5 / 2 is -2
      {5, 315, 180, 1, -4, 0, 250, 319, 180, 248},
      {4, 315, 180, 1, -4, 0, 150, 319, 180, 150},  // the attacker is too far
      {0, 315, 180, 1, -4, 0, 250, 319, 180, 250},  // not being hit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " x " << c.x);
    testenv::formOf(a).frames[44].dx = c.dx;
    testenv::formOf(a).frames[44].dy = c.dy;
    a.status.state = c.state;
    a.status.x = c.x;
    a.status.y = c.y;
    a.status.facing_left = c.facing_left;
    b.status.x = c.oppX;
    play(a, 70);
    tick();
    EXPECT_EQ(a.status.x, c.wantX);
    EXPECT_EQ(a.status.y, c.wantY);
    EXPECT_EQ(b.status.x, c.wantOppX);
  }
}

TEST_F(UpdateTest, LandingEndsTheAirRowAndAlwaysFlyFightersFly) {
  testenv::formOf(a).frames[45] = frame(0, 0, 4);
  setRow(a, 9, {45, 45}, 8);
  setRow(a, 10, {45, 45}, 10);
  struct Case {
    int32_t state, anim, wantState, wantAnim;
  } cases[] = {{3, 9, 0, 8}, {3, 10, 0, 1}, {4, 9, 4, 8}, {1, 9, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " row " << c.anim);
    a.status.state = c.state;
    a.status.ki = 50;
    a.status.y = 178;
    a.air_anim = 9;
    a.air_pos = 5;
    play(a, c.anim);
    tick();
    EXPECT_EQ(a.status.y, 180);
    EXPECT_EQ(a.status.state, c.wantState);
    EXPECT_EQ(a.status.anim, c.wantAnim);
    EXPECT_EQ(a.status.anim_pos, 0);
    EXPECT_EQ(a.air_anim, 1);
    EXPECT_EQ(a.air_pos, -1);
  }

  a.always_fly = 1;
  for (int32_t state : {0, 4}) {
    a.status.state = state;
    a.status.y = 150;
    a.status.ki = 50;
    play(a, 9, 0);
    tick();
    EXPECT_EQ(a.status.state, state == 0 ? 3 : 4);
  }
}

TEST_F(UpdateTest, FightersOnOneSpotArePushedApartLeftHalfFirst) {
  a.status.x = b.status.x = 160;
  play(a, 1);
  play(b, 1);
  b.Update(0, 1, a.status);  // both drawn once, without control
  a.Update(0, 1, b.status);
  b.Update(1, 1, a.status);
  a.Update(1, 1, b.status);
  // Whoever goes first with the other's rectangle in place is pushed to its left.
  EXPECT_EQ(b.status.x, 135);
  EXPECT_EQ(a.status.x, 160);

  struct Case {
    int32_t x, y;
    char ownVulnerable, oppVulnerable;
    int32_t wantX;
  } cases[] = {
      {160, 180, 'v', 'v', 135},                             // on the spot: left half first
      {150, 180, 'v', 'v', 135},                             // left half
      {170, 180, 'v', 'v', 185},                             // right half
      {190, 180, 'v', 'v', 190},                             // outside the rectangle
      {160, 164, 'v', 'v', 160},                             // more than half its height above
      {160, 166, 'v', 'v', 135},                             // less than that
      {160, 180, 'x', 'v', 160},                             // either picture untouchable: no push
      {160, 180, 'v', 'x', 160}, {160, 180, 'P', 'P', 135},  // only unhittable: pushed all the same
  };
  b.status.x = 160;
  b.status.dst_rect = {140, 150, 180, 180};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
    testenv::formOf(a).frames[1].vulnerable = c.ownVulnerable;
    b.status.current_frame.vulnerable = c.oppVulnerable;
    a.status.x = c.x;
    a.status.y = c.y;
    play(a, 1);
    tick(1);
    EXPECT_EQ(a.status.x, c.wantX);
  }
}

TEST_F(UpdateTest, ContentNamingMissingRowsFallsBackToTheStance) {
  testenv::formOf(a).frames[30] = frame(0, 900, 900, 'R');
  testenv::formOf(a).frames[38] = frame(0, 0, 0, 'F');
  testenv::formOf(a).frames[39] = frame();
  setRow(a, 40, {39}, 5000);
  setRow(a, 41, {30}, 1);
  setRow(a, 46, {38, 777}, 1);

  play(a, 40, 0);
  tick();
  EXPECT_EQ(a.status.anim, 1);
  play(a, 41);
  tick();
  EXPECT_EQ(a.shown_anim, 1);
  testenv::formOf(a).frames[38].shot_count = 1;
  play(a, 46);
  tick();
  EXPECT_EQ(a.status.shots[0].anim, 1);
  // Far more shots than any row has entries: the count stops at a row's length.
  testenv::formOf(a).frames[38].shot_count = 1000000;
  play(a, 46);
  tick();
  EXPECT_EQ(a.next_shot, (1 + kRowValues) % kShots);
  EXPECT_EQ(a.shown_anim, 1);
  for (const Shot& s : a.status.shots) EXPECT_EQ(s.active, 1);
}

TEST_F(UpdateTest, ARowOfEventsWithNoFrameToShowEndsTheTick) {
  testenv::formOf(a).frames[47] = frame(0, 0, 0, 'p');
  setRow(a, 48, {47}, 48);
  play(a, 48);
  tick();
  EXPECT_EQ(a.shown_anim, 48);
  EXPECT_EQ(logLines(),
            std::vector<std::string>{"Ayla: animation 48 never reaches a frame to show."});
}

TEST_F(UpdateTest, ExtremeNumbersFromContentStayInRange) {
  constexpr int32_t kBig = INT32_MAX;
  testenv::formOf(a).frames[50] = frame(0, 0, 0, 'p');
  testenv::formOf(a).frames[50].dx = testenv::formOf(a).frames[50].dy = kBig;
  testenv::formOf(a).frames[51] = frame(0, kBig, INT32_MIN);
  testenv::formOf(a).frames[52] = frame(0, 0, 0, 'l');
  testenv::formOf(a).frames[52].dx = 2;
  testenv::formOf(a).frames[52].dy = kBig;  // no row has that position
  setRow(a, 49, {50, 51}, 1);
  setRow(a, 53, {52}, 1);
  testenv::formOf(a).sheet.sprites[0].offset_x = kBig;
  a.status.state = 4;  // knocked about: the corner push passes half of dx on
  a.status.x = 315;
  b.status.x = kBig - 100;  // as far out as the step takes the fighter
  play(a, 49);
  tick();
  EXPECT_EQ(a.status.life, 300);
  EXPECT_EQ(a.status.ki, 300);
  EXPECT_EQ(a.status.x, 320);
  EXPECT_EQ(a.status.y, 60);
  EXPECT_EQ(b.status.x, INT32_MAX);
  EXPECT_GE(a.status.dst_rect.left, 320);  // placed past the right edge, not drawn

  testenv::formOf(a).sheet.sprites[0].offset_x = -20;
  a.status.state = 0;
  play(a, 53);
  tick();  // a step of 0 forms loads nothing
  EXPECT_EQ(a.status.anim, 1);
  EXPECT_EQ(a.status.anim_pos, -1);
}
