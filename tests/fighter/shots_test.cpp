// Ki shots in flight: advance, movement, placement, hits on the body and on shots, drawing.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fighter/warrior.h"
#include "graphics/display.h"
#include "shell/error_log.h"
#include "support/fighter_content.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

Warrior owner;
Warrior target;

// Two colours and the key of the 40 by 10 shot picture: the left half red, the right half blue,
// the top-left pixel transparent.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kKey = 0xF81F;

// Frame numbers of the fixture.
constexpr int32_t kStep = 11;      // moves 3 right and 1 down, no picture, never hits
constexpr int32_t kAimStep = 12;   // moves 4 and 2, no picture
constexpr int32_t kStill = 13;     // the picture, standing still
constexpr int32_t kFly = 14;       // the picture, 5 to the right
constexpr int32_t kPass = 20;      // hits with class 'a'
constexpr int32_t kHit = 21;       // hits with class 'b' and goes on
constexpr int32_t kCut = 22;       // hits with class 'C'
constexpr int32_t kFollowUp = 23;  // an 'H' frame: shots never hit with it

FrameRecord frame(char event, char hitClass, int32_t dx, int32_t dy, int32_t sprite,
                  int32_t damage = 0) {
  FrameRecord f{};
  f.event = event;
  f.hit_class = hitClass;
  f.dx = dx;
  f.dy = dy;
  f.sprite = sprite;
  f.damage = damage;
  f.reaction = 'C';
  f.orientation = 'N';
  f.vulnerable = ' ';
  f.control = 1;
  return f;
}

// A row as the animation reader leaves it: the frames, the following row, the end marker.
void setRow(int32_t anim, std::initializer_list<int32_t> steps, int32_t next) {
  AnimationRow& row = testenv::formOf(owner).animations[anim];
  int32_t k = 0;
  for (int32_t s : steps) row.steps[k++] = s;
  row.steps[k] = next;
  row.steps[k + 1] = -1;
  row.last = k - 1;
  row.defined = 1;
  row.next = next;
}

// A shot as the spawn leaves it, about to play the first frame of its row.
Shot& fire(int32_t slot, int32_t anim, int32_t x, int32_t y, int32_t facingLeft,
           int32_t attackKind = 2) {
  Shot& s = owner.status.shots[slot];
  s = Shot{};
  s.active = 1;
  s.live = 1;
  s.anim = anim;
  s.pos = -1;
  s.clip_x = -1;
  s.kind = 'S';
  s.mirror = 'n';
  s.x = x;
  s.y = y;
  s.facing_left = facingLeft;
  s.attack_kind = attackKind;
  return s;
}

platform::Surface* picture(int32_t width) {
  platform::Surface* s =
      platform::Surface::create(uint32_t(width), 10, platform::DDSCAPS_OFFSCREENPLAIN);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < width; ++x) s->row(y)[x] = x < width / 2 ? kRed : kBlue;
  s->row(0)[0] = kKey;
  platform::ColorKey key{kKey, kKey};
  s->SetColorKey(platform::DDCKEY_SRCBLT, &key);
  return s;
}

uint16_t backPixel(int32_t x, int32_t y) {
  return display.back->row(y)[x];
}

// One frame of the owner's shots: the update, then the drawing.
bool tick() {
  owner.UpdateShots(target.status);
  return Draw_Shots(owner);
}

bool sameRect(const platform::Rect& r, const platform::Rect& e) {
  return r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom;
}

}  // namespace

class ShotsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    testenv::bindEmpty(owner);
    testenv::bindEmpty(target);
    std::strcpy(owner.status.name, "Kael");
    for (FrameRecord& f : testenv::formOf(owner).frames) f = frame('M', 'x', 0, 0, -1);
    for (AnimationRow& row : testenv::formOf(owner).animations) row.next = 1;
    setRow(1, {1}, 1);
    testenv::formOf(owner).frames[kStep] = frame('M', 'x', 3, 1, -1);
    testenv::formOf(owner).frames[kAimStep] = frame('M', 'x', 4, 2, -1);
    testenv::formOf(owner).frames[kStill] = frame('M', 'x', 0, 0, 0);
    testenv::formOf(owner).frames[kFly] = frame('M', 'x', 5, 0, 0);
    testenv::formOf(owner).frames[kPass] = frame('A', 'a', 0, 0, 0, 10);
    testenv::formOf(owner).frames[kHit] = frame('A', 'b', 0, 0, 0, 10);
    testenv::formOf(owner).frames[kCut] = frame('A', 'C', 0, 0, 0, 4);
    testenv::formOf(owner).frames[kFollowUp] = frame('H', 'b', 0, 0, 0, 10);

    // Sprite 0 draws image 0 (40 by 10) 20 pixels left of the anchor and 5 above it; sprite 1's
    // image says 40 pixels but its surface has 20; sprite 2's image has no surface.
    for (int32_t i = 0; i < 3; ++i) {
      testenv::formOf(owner).sheet.images[i] = ImageEntry{"shot.bmp", 40, 10, 1};
      testenv::formOf(owner).sheet.sprites[i] = SpriteEntry{i, -20, -5};
    }
    testenv::contentOf(owner).image_surfaces[0][0] = picture(40);
    testenv::contentOf(owner).image_surfaces[0][1] = picture(20);
    owner.status.attack_kind = 2;

    WarriorStatus& t = target.status;
    t.x = 215;
    t.dst_rect = {200, 100, 230, 180};
    t.current_frame = frame('M', 'x', 0, 0, 0);
    t.life = 300;
    t.anim = 1;
    t.anim_pos = 3;
    t.facing_left = 1;
    ASSERT_TRUE(DDClearSurface(display.back));
  }
  void TearDown() override {
    for (platform::Surface*& s : testenv::contentOf(owner).image_surfaces[0]) {
      if (s != nullptr) s->Release();
      s = nullptr;
    }
    GameTest::TearDown();
  }
};

TEST_F(ShotsTest, RowsEndOnTheStanceAndLoopIntoAnyOtherRow) {
  setRow(40, {kStep, kStep}, 1);
  Shot& ending = fire(0, 40, 100, 100, 0);
  setRow(41, {kStep}, 42);
  setRow(42, {kStep, kStep}, 42);
  Shot& looping = fire(1, 41, 100, 100, 0);
  looping.live = 0;

  ASSERT_TRUE(tick());
  EXPECT_EQ(ending.pos, 0);
  EXPECT_EQ(looping.live, 0);  // frame 11 never hits, so nothing arms it again on its own
  ASSERT_TRUE(tick());
  EXPECT_EQ(ending.active, 1);
  EXPECT_EQ(ending.pos, 1);
  EXPECT_EQ(looping.anim, 42);
  EXPECT_EQ(looping.pos, 0);
  EXPECT_EQ(looping.live, 1);  // every new row re-arms
  ASSERT_TRUE(tick());
  EXPECT_EQ(ending.active, 0);  // the frame after its last step
  EXPECT_EQ(ending.x, 106);     // it moved on its two frames only
  EXPECT_EQ(looping.pos, 1);
  ASSERT_TRUE(tick());
  EXPECT_EQ(ending.live, 0);
  EXPECT_EQ(looping.anim, 42);
  EXPECT_EQ(looping.pos, 0);
  EXPECT_EQ(looping.active, 1);

  // A row filling all 200 steps has nothing behind its last frame to read when the shot ends.
  AnimationRow& full = testenv::formOf(owner).animations[43];
  for (int32_t& s : full.steps) s = kStep;
  full.last = kRowValues - 1;
  full.next = 1;
  full.defined = 1;
  Shot& last = fire(2, 43, 100, 100, 0);
  last.pos = kRowValues - 1;
  ASSERT_TRUE(tick());
  EXPECT_EQ(last.active, 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ShotsTest, StraightShotsFlyByFacingAndAimedOnesByTheirDirections) {
  setRow(45, {kAimStep, kAimStep, kAimStep}, 1);
  struct Case {
    int32_t kind, dirX, dirY, facingLeft;
    int32_t x1, y1, x2, y2;
  } cases[] = {
      {'S', 0, 0, 0, 104, 102, 108, 104},  // straight: dx along the facing, dy down
      {'S', 1, 1, 1, 96, 102, 92, 104},
      {'V', 2, 1, 1, 96, 102, 96, 104},  // same x: only vertical after the first frame
      {'V', 1, 0, 1, 96, 102, 100, 100},
      {'V', 0, 2, 0, 104, 102, 100, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 1000 + c.dirX * 100 + c.dirY * 10 + c.facingLeft);
    Shot& s = fire(0, 45, 100, 100, c.facingLeft);
    s.kind = c.kind;
    s.dir_x = c.dirX;
    s.dir_y = c.dirY;
    ASSERT_TRUE(tick());
    EXPECT_EQ(s.x, c.x1);
    EXPECT_EQ(s.y, c.y1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(s.x, c.x2);
    EXPECT_EQ(s.y, c.y2);
  }
}

TEST_F(ShotsTest, PlacementMirrorsAndClipsEdgeByEdgeInItsOrder) {
  setRow(46, {kStill}, 46);
  target.status.dst_rect = {-500, -500, -400, -400};  // out of the way
  struct Case {
    const char* name;
    int32_t facingLeft, x, y;
    char orientation, was, mirror;
    platform::Rect dst, src;
    int32_t active;
  } cases[] = {
      {"mirrored at the right edge",
       1,
       310,
       100,
       'N',
       'n',
       'h',
       {290, 95, 320, 105},
       {10, 0, 40, 10},
       1},
      {"plain at the left edge", 0, 10, 100, 'N', 'h', 'n', {0, 95, 30, 105}, {10, 0, 40, 10}, 1},
      {"mirrored at the left edge", 1, 10, 100, 'N', 'n', 'h', {0, 95, 30, 105}, {0, 0, 30, 10}, 1},
      {"top-bottom facing right",
       0,
       100,
       100,
       'V',
       'n',
       'v',
       {80, 95, 120, 105},
       {0, 0, 40, 10},
       1},
      {"top-bottom facing left", 1, 100, 100, 'V', 'n', 'b', {80, 95, 120, 105}, {0, 0, 40, 10}, 1},
      {"mirrored frame facing left",
       1,
       100,
       100,
       'H',
       'b',
       'n',
       {80, 95, 120, 105},
       {0, 0, 40, 10},
       1},
      {"another letter keeps the mode",
       0,
       100,
       100,
       '-',
       'b',
       'b',
       {80, 95, 120, 105},
       {0, 0, 40, 10},
       1},
      {"beyond the right edge", 0, 400, 100, 'N', 'n', 'n', {380, 95, 420, 105}, {0, 0, 40, 10}, 1},
      {"beyond the left edge", 0, -100, 100, 'N', 'n', 'n', {0, 95, -80, 105}, {120, 0, 40, 10}, 1},
      {"beyond the right edge and below",
       0,
       400,
       206,
       'N',
       'n',
       'n',
       {380, 201, 420, 211},
       {0, 0, 40, 10},
       1},
      {"beyond the left edge and below",
       0,
       -100,
       206,
       'N',
       'n',
       'n',
       {0, 201, -80, 211},
       {120, 0, 40, 10},
       1},
      {"above the screen", 0, 100, -50, 'N', 'n', 'n', {80, 0, 120, -45}, {0, 55, 40, 10}, 1},
      {"cut at the top", 0, 100, 2, 'N', 'n', 'n', {80, 0, 120, 7}, {0, 3, 40, 10}, 1},
      {"cut at the bottom", 0, 100, 198, 'N', 'n', 'n', {80, 193, 120, 200}, {0, 0, 40, 7}, 1},
      {"top on the bottom edge", 0, 100, 205, 'N', 'n', 'n', {80, 200, 120, 200}, {0, 0, 40, 0}, 1},
      {"top below the screen", 0, 100, 206, 'N', 'n', 'n', {80, 201, 120, 211}, {0, 0, 40, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::formOf(owner).frames[kStill].orientation = c.orientation;
    Shot& s = fire(0, 46, c.x, c.y, c.facingLeft);
    s.mirror = c.was;
    s.blt_fx.ddfx = c.was == 'b' ? 6 : 0;
    uint32_t flags = c.mirror == 'h' ? 2 : c.mirror == 'v' ? 4 : c.mirror == 'b' ? 6 : 0;
    if (c.mirror == 'n') flags = s.blt_fx.ddfx;  // a plain frame leaves the flags as they were
    ASSERT_TRUE(tick());
    EXPECT_EQ(s.mirror, c.mirror);
    EXPECT_EQ(s.blt_fx.ddfx, flags);
    EXPECT_TRUE(sameRect(s.dst_rect, c.dst)) << s.dst_rect.left << " " << s.dst_rect.top << " "
                                             << s.dst_rect.right << " " << s.dst_rect.bottom;
    EXPECT_TRUE(sameRect(s.src_rect, c.src)) << s.src_rect.left << " " << s.src_rect.top << " "
                                             << s.src_rect.right << " " << s.src_rect.bottom;
    EXPECT_EQ(s.active, c.active);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ShotsTest, PassThroughHitsOnceUntilAFrameOfAnotherClassArmsItAgain) {
  setRow(50, {kPass, kPass, kHit}, 51);
  setRow(51, {kFly}, 1);
  WarriorStatus& t = target.status;
  t.meteo_rule = 3;
  t.falling = 1;
  Shot& s = fire(0, 50, 215, 140, 0);

  ASSERT_TRUE(tick());
  EXPECT_EQ(t.life, 290);
  EXPECT_EQ(t.anim, 202);  // reaction 'C'
  EXPECT_EQ(t.state, 4);
  EXPECT_EQ(t.falling, 0);
  EXPECT_EQ(t.anim_pos, -1);
  EXPECT_EQ(t.facing_left, 1);  // the shot flies right: face it
  EXPECT_EQ(t.meteo, 5);
  EXPECT_EQ(s.live, 0);
  EXPECT_EQ(s.active, 1);

  t.anim_pos = 3;
  ASSERT_TRUE(tick());  // the same class again: spent
  EXPECT_EQ(t.life, 290);
  EXPECT_EQ(t.anim_pos, 3);

  ASSERT_TRUE(tick());  // class 'b' arms it, hits, and sends it on to row 51
  EXPECT_EQ(t.life, 280);
  EXPECT_EQ(t.meteo, 10);
  EXPECT_EQ(s.anim, 51);
  EXPECT_EQ(s.pos, -1);
  EXPECT_EQ(s.x, 215);
  // Still drawn on the frame it hit with.
  EXPECT_EQ(backPixel(215, 140), kBlue);

  ASSERT_TRUE(DDClearSurface(display.back));
  ASSERT_TRUE(tick());  // row 51 from its first frame; it does not hit
  EXPECT_EQ(s.pos, 0);
  EXPECT_EQ(s.x, 220);
  EXPECT_EQ(t.life, 280);
  EXPECT_EQ(backPixel(220, 140), kBlue);
  ASSERT_TRUE(tick());
  EXPECT_EQ(s.active, 0);

  // Another class on a row that returns to the stance ends the shot; 'H' frames never hit.
  setRow(52, {kHit}, 1);
  setRow(53, {kFollowUp}, 1);
  Shot& ends = fire(1, 52, 215, 140, 0);
  Shot& follow = fire(2, 53, 215, 140, 0);
  ASSERT_TRUE(tick());
  EXPECT_EQ(t.life, 270);
  EXPECT_EQ(ends.active, 0);
  EXPECT_EQ(follow.active, 1);
}

TEST_F(ShotsTest, CutShotsHitEveryFrameAndSqueezeIntoWhatIsLeft) {
  setRow(54, {kCut}, 54);
  struct Case {
    const char* name;
    int32_t ownerFacingLeft, x, clip;
    int32_t left, right;
  } cases[] = {
      {"facing right", 0, 200, 210, 180, 210},
      {"facing left", 1, 230, 220, 220, 250},
      {"cut past the left edge", 0, 200, 170, 180, 181},
      {"cut past the right edge", 1, 230, 260, 249, 250},
      {"cut on the left edge", 0, 200, 180, 180, 180},
      {"the owner has turned", 1, 200, 190, 190, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarriorStatus& t = target.status;
    t.x = c.clip;
    t.life = 300;
    owner.status.facing_left = c.ownerFacingLeft;
    ASSERT_TRUE(DDClearSurface(display.back));
    Shot& s = fire(0, 54, c.x, 140, c.x == 230);  // the shots at 230 fly left
    ASSERT_TRUE(tick());
    EXPECT_EQ(t.life, 296);
    EXPECT_EQ(s.clip_x, c.clip);
    EXPECT_EQ(s.live, 1);
    EXPECT_EQ(s.dst_rect.left, c.left);
    EXPECT_EQ(s.dst_rect.right, c.right);
    EXPECT_TRUE(sameRect(s.src_rect, {0, 0, 40, 10}));
    ASSERT_TRUE(tick());
    EXPECT_EQ(t.life, 292);
    EXPECT_EQ(s.active, 1);
    EXPECT_TRUE(logLines().empty());
  }
  // The whole picture in 30 pixels, facing right: red then blue up to the cut, nothing after.
  target.status.x = 210;
  owner.status.facing_left = 0;
  ASSERT_TRUE(DDClearSurface(display.back));
  fire(0, 54, 200, 140, 0);
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick());
  EXPECT_EQ(backPixel(182, 140), kRed);
  EXPECT_EQ(backPixel(193, 140), kRed);
  EXPECT_EQ(backPixel(197, 140), kBlue);
  EXPECT_EQ(backPixel(209, 140), kBlue);
  EXPECT_EQ(backPixel(210, 140), 0);
  EXPECT_EQ(backPixel(215, 140), 0);
}

TEST_F(ShotsTest, GuardAndDefendingFramesTakeTheHitTheirWays) {
  setRow(55, {kHit}, 1);
  struct Case {
    const char* name;
    char event;
    int32_t guarding, anim, attackKind, meteoRule;
    int32_t state, animAfter, life, meteo;
  } cases[] = {
      {"guarded special, standing", 'D', 1, 30, 2, 0, 5, 32, 299, 0},
      {"guarded strike, crouching", 'D', 1, 31, 1, 5, 5, 33, 300, 5},
      {"guarded big ki attack in another row", 'D', 1, 17, 3, 5, 5, 17, 299, 5},
      {"defending frame without guard", 'D', 0, 30, 2, 1, 0, 30, 300, 5},
      {"clean hit", 'M', 1, 30, 1, 5, 4, 202, 290, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarriorStatus& t = target.status;
    t.current_frame.event = c.event;
    t.guarding = c.guarding;
    t.anim = c.anim;
    t.anim_pos = 3;
    t.state = 0;
    t.life = 300;
    t.meteo = 0;
    t.meteo_rule = c.meteoRule;
    t.facing_left = 1;
    owner.status.attack_kind = c.attackKind;
    Shot& s = fire(0, 55, 215, 140, 1, 4);  // the shot's own kind does not decide the chip
    ASSERT_TRUE(tick());
    EXPECT_EQ(t.state, c.state);
    EXPECT_EQ(t.anim, c.animAfter);
    EXPECT_EQ(t.life, c.life);
    EXPECT_EQ(t.meteo, c.meteo);
    EXPECT_EQ(t.anim_pos, -1);
    EXPECT_EQ(t.facing_left, 0);  // the shot flies left: face right, towards it
    EXPECT_EQ(s.active, 0);
  }
  // A frame that cannot be hit lets the shot through untouched.
  target.status.current_frame.vulnerable = 'x';
  target.status.current_frame.event = 'M';
  Shot& s = fire(0, 55, 215, 140, 1);
  ASSERT_TRUE(tick());
  EXPECT_EQ(target.status.life, 290);  // from the last case only
  EXPECT_EQ(s.active, 1);
}

TEST_F(ShotsTest, ShotsMeetingShotsEndByAttackKind) {
  setRow(56, {kHit}, 56);
  target.status.dst_rect = {-500, -500, -400, -400};
  struct Case {
    int32_t own, theirs, theirLive;
    int32_t ownActive, theirActive;
  } cases[] = {
      {2, 2, 1, 0, 0},
      {3, 2, 1, 1, 0},
      {2, 3, 1, 0, 1},
      {1, 4, 0, 1, 1},  // a spent shot meets nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own * 100 + c.theirs * 10 + c.theirLive);
    Shot& a = fire(0, 56, 100, 100, 0, c.own);
    Shot& b = target.status.shots[7];
    b = Shot{};
    b.active = 1;
    b.live = c.theirLive;
    b.attack_kind = c.theirs;
    b.dst_rect = {119, 104, 150, 120};  // a's corner (120, 105) touches it
    ASSERT_TRUE(tick());
    EXPECT_EQ(a.active, c.ownActive);
    EXPECT_EQ(b.active, c.theirActive);
  }
}

TEST_F(ShotsTest, ATimedFormHitOnlyEndsTheFormAndTheNextFrameHits) {
  setRow(57, {kPass, kPass}, 1);
  WarriorStatus& t = target.status;
  t.timed_form = 1;
  t.meteo_rule = 1;
  Shot& s = fire(0, 57, 215, 140, 0);
  ASSERT_TRUE(tick());
  EXPECT_EQ(t.timed_form, 0);
  EXPECT_EQ(t.state, 4);
  EXPECT_EQ(t.life, 300);
  EXPECT_EQ(t.anim, 1);
  EXPECT_EQ(t.anim_pos, 3);
  EXPECT_EQ(t.meteo, 0);
  EXPECT_EQ(s.live, 1);
  ASSERT_TRUE(tick());
  EXPECT_EQ(t.life, 290);
  EXPECT_EQ(t.anim, 202);
  EXPECT_EQ(t.meteo, 5);
  EXPECT_EQ(s.live, 0);
}

TEST_F(ShotsTest, AShotPutOutAfterItShowedIsStillSeenThatFrame) {
  setRow(58, {kFly, kFly}, 1);
  setRow(59, {kHit}, 59);
  // The target plays the same rows; its stronger shot waits where the owner's flies to.
  testenv::formOf(target) = testenv::formOf(owner);
  Shot& mine = fire(0, 58, 150, 140, 0);
  Shot& theirs = target.status.shots[0];
  theirs = mine;
  theirs.anim = 59;
  theirs.x = 155;
  theirs.attack_kind = 9;

  owner.UpdateShots(target.status);
  target.UpdateShots(owner.status);
  EXPECT_EQ(mine.active, 0);
  ASSERT_TRUE(Draw_Shots(owner));
  EXPECT_EQ(backPixel(150, 140), kRed);

  ASSERT_TRUE(DDClearSurface(display.back));
  ASSERT_TRUE(tick());
  EXPECT_EQ(backPixel(150, 140), 0);
}

TEST_F(ShotsTest, FreezesStopTheShotsOrOnlyTheirHits) {
  setRow(58, {kFly, kFly, kFly}, 1);
  Shot& s = fire(0, 58, 150, 140, 0);
  target.status.freeze_opponent = 1;
  Shot before = s;
  before.shown_image = -1;  // held, and not shown
  ASSERT_TRUE(tick());
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
  for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(backPixel(x, 140), 0);

  target.status.freeze_opponent = 0;
  ASSERT_TRUE(tick());
  EXPECT_EQ(s.x, 155);
  EXPECT_EQ(backPixel(150, 140), kRed);

  // Its own freezing move: the shots fly and show but hit neither body nor shot.
  setRow(59, {kHit}, 59);
  owner.status.freeze_opponent = 1;
  Shot& hitter = fire(1, 59, 215, 140, 0);
  Shot& b = target.status.shots[0];
  b.active = b.live = 1;
  b.attack_kind = 9;
  b.dst_rect = {200, 130, 230, 150};
  ASSERT_TRUE(DDClearSurface(display.back));
  ASSERT_TRUE(tick());
  EXPECT_EQ(target.status.life, 300);
  EXPECT_EQ(hitter.active, 1);
  EXPECT_EQ(backPixel(215, 140), kBlue);
  owner.status.freeze_opponent = 0;
  ASSERT_TRUE(tick());
  EXPECT_EQ(target.status.life, 290);
  EXPECT_EQ(hitter.active, 0);  // then the kind 9 shot ends it
}

TEST_F(ShotsTest, DrawsPlainAndMirroredThroughTheKey) {
  setRow(60, {kStill}, 60);
  target.status.dst_rect = {-500, -500, -400, -400};
  fire(0, 60, 100, 50, 0).blt_fx.ddfx = 6;  // 80..120, rows 45..54; a plain blit ignores fx
  fire(1, 60, 100, 150, 1);                 // the same columns, mirrored, rows 145..154
  ASSERT_TRUE(tick());
  EXPECT_EQ(backPixel(80, 45), 0);  // the key pixel
  EXPECT_EQ(backPixel(81, 45), kRed);
  EXPECT_EQ(backPixel(99, 54), kRed);
  EXPECT_EQ(backPixel(100, 45), kBlue);
  EXPECT_EQ(backPixel(119, 54), kBlue);
  EXPECT_EQ(backPixel(120, 45), 0);
  EXPECT_EQ(backPixel(119, 145), 0);
  EXPECT_EQ(backPixel(118, 145), kRed);
  EXPECT_EQ(backPixel(100, 154), kRed);
  EXPECT_EQ(backPixel(99, 145), kBlue);
  EXPECT_EQ(backPixel(80, 154), kBlue);
  EXPECT_EQ(backPixel(79, 150), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ShotsTest, PicturesWithoutASurfaceAreSkippedAndAFailedBlitStops) {
  setRow(61, {kStill}, 61);
  target.status.dst_rect = {-500, -500, -400, -400};
  struct Case {
    const char* name;
    int32_t sprite, form;
    bool result;
    std::vector<std::string> lines;
  } cases[] = {
      {"no surface for the image", 2, 0, true, {}},
      {"a form with no surfaces", 0, 3, true, {}},
      {"no such form", 0, -1, true, {}},
      {"the surface is smaller than its entry",
       1,
       0,
       false,
       {"projectile update failed!", "DDERR_INVALIDRECT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(kErrorLogName);
    testenv::formOf(owner).frames[kStill].sprite = c.sprite;
    owner.form = c.form;
    fire(0, 61, 100, 50, 0);
    EXPECT_EQ(tick(), c.result);
    EXPECT_EQ(logLines(), c.lines);
    EXPECT_EQ(backPixel(100, 50), 0);
  }
  // The failure stops at once: the slots after it are not drawn.
  testenv::formOf(owner).frames[kStill].sprite = 1;
  testenv::formOf(owner).frames[kFly].sprite = 0;
  setRow(62, {kFly}, 62);
  fire(1, 62, 100, 150, 0);
  EXPECT_FALSE(tick());
  EXPECT_EQ(backPixel(105, 150), 0);
}

// A picture that did not load leaves the shot in play where it is: placed as an empty
// rectangle at its anchor (not at the slot's last shot), hitting, leaving at the bottom edge,
// drawn as nothing and reported once.
TEST_F(ShotsTest, AShotWhosePictureDidNotLoadIsPlacedWhereItIs) {
  testenv::formOf(owner).sheet.images[3] = ImageEntry{"chars\\kael\\gone.bmp", 0, 0, 0};
  testenv::formOf(owner).sheet.sprites[3] = SpriteEntry{3, -20, -5};
  constexpr int32_t kUnloaded = 30;
  testenv::formOf(owner).frames[kUnloaded] = frame('A', 'b', 0, 0, 3, 10);
  setRow(65, {kUnloaded, kUnloaded}, 1);
  setRow(66, {kStill}, 66);
  target.status.dst_rect = {200, 100, 230, 180};

  // The slot's last shot stood far from the target.
  Shot& s = fire(0, 66, 100, 50, 0);
  ASSERT_TRUE(tick());
  ASSERT_TRUE(sameRect(s.dst_rect, {80, 45, 120, 55}));
  ASSERT_TRUE(DDClearSurface(display.back));

  fire(0, 65, 225, 140, 0);
  ASSERT_TRUE(tick());
  EXPECT_TRUE(sameRect(s.dst_rect, {205, 135, 205, 135}));
  EXPECT_EQ(target.status.life, 290);
  EXPECT_EQ(backPixel(205, 135), 0);
  EXPECT_EQ(backPixel(100, 50), 0);

  // Falling past the bottom edge ends it.
  testenv::formOf(owner).frames[kUnloaded] = frame('M', 'x', 0, 10, 3);
  fire(0, 65, 100, 200, 0);
  ASSERT_TRUE(tick());
  EXPECT_EQ(s.active, 0);
  EXPECT_EQ(logLines(), std::vector<std::string>{
                            "Kael: sprite 3 shows chars\\kael\\gone.bmp, which did not load."});
}

TEST_F(ShotsTest, RowsAndFramesThatDoNotExistStopTheShotOrShowTheStance) {
  struct Case {
    const char* name;
    int32_t anim, next, step;
    const char* line;
  } cases[] = {
      {"a shot row that does not exist", 900, 1, 0,
       "Kael: a ki shot plays animation 900, which does not exist."},
      {"a following row that does not exist", 63, 5000, kStep,
       "Kael: a ki shot plays animation 5000, which does not exist."},
      {"a frame number that does not exist", 64, 1, 900,
       "Kael: animation 64 position 0 names no frame."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(kErrorLogName);
    owner.content_fault_logged = 0;
    if (c.anim < kMaxAnimations) setRow(c.anim, {c.step}, c.next);
    Shot& s = fire(0, c.anim, 100, 50, 0);
    s.pos = c.anim == 63 ? 0 : -1;  // the following row is needed at once
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line});
  }
}
