// Hit sparks: which spark a hit starts and where, how sparks play, mirror, clip and draw.
#include "battle/effects.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "content/image_cache.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/random.h"
#include "support/test_env.h"

using testenv::logLines;
using testenv::makeBmp24;
using testenv::writeBinary;
using testenv::writeFile;

namespace {

// The key colour as 0xRRGGBB; effects.dat names the same colour as 255 0 255.
constexpr uint32_t kKey = 0xFF00FF;
// Pure red and blue as they read back from the 16-bit back surface.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
// Longer than the 20 spark slots, so the first block spark is still playing when the 21st starts.
constexpr int kBlockRowLength = 25;

// An 8 by 6 spark: red on the left half, blue on the right, its top row the key colour.
void writeEffects() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(y == 0 ? kKey : x < 4 ? 0xFF0000 : 0x0000FF);
  writeBinary("effects/spark.bmp", makeBmp24(8, 6, pixels));
  writeFile("effects/effects.dat",
            "255 0 255\n=image=\n effects\\spark.bmp\n=sprite=\n0 0 0 0\n-1\n");
  // Frame lines: sprite, dx, dy. Row 0: three frames, the second moving 2 forward and 1 down.
  // Rows 1 to 3: one frame each.
  // Row 4: a long row with a blank frame first.
  std::string block = "4 31";
  // Frame 31, whose sprite is -1, already fills the first place, so 24 more make a row of 25.
  for (int i = 1; i < kBlockRowLength; ++i) block += " 30";
  writeFile("effects/effects.mov",
            "0 10 11 12 1 -1\n1 20 1 -1\n2 20 1 -1\n3 20 1 -1\n" + block +
                " 1 -1\n-1\n"
                "10 0 0 0 MNo 1\n11 0 2 1 MNo 1\n12 0 0 0 MNo 1\n20 0 0 0 MNo 1\n"
                "30 0 0 0 MNo 1\n31 -1 0 0 MNo 1\n-1\n");
}

// A standing fighter at (x, y) whose picture is 40 by 60 with its feet at y.
WarriorStatus fighter(int32_t x, int32_t y) {
  // The 60-pixel height is what the expected spark heights rest on: with the feet at 150, the
  // middle is 120 and the top 90.
  WarriorStatus s{};
  s.x = x;
  s.y = y;
  s.src_rect = {0, 0, 40, 60};
  s.dst_rect = {x - 20, y - 60, x + 20, y};
  s.current_frame.hit_class = 'x';
  return s;
}

// The hit stays set until the test clears it, so another playFrame with the same attacker starts
// another spark.
void hits(WarriorStatus& attacker, int32_t kind, char hitClass) {
  attacker.hit_landed = 1;
  attacker.attack_kind = kind;
  attacker.current_frame.hit_class = hitClass;
}

uint16_t pixel(int32_t x, int32_t y) {
  return display.back->row(y)[x];
}

}  // namespace

class EffectsTest : public GameTest {
 protected:
  // The playing sparks live outside Effects, which holds the rows and pictures; Reset, Update and
  // Draw are given the sparks they work on.
  Sparks sparks = {};
  // The files must be written before Effects is constructed, because the constructor reads them;
  // MakeImages then loads the pictures. The back surface is cleared last, so a pixel that reads 0
  // was not drawn by a spark.
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    ASSERT_TRUE(DIInit());  // the readers poll Escape between items
    ClearImageCache();
    writeEffects();
    effects = std::make_unique<Effects>();
    effects->MakeImages();
    effects->Reset(sparks);
    DDClearSurface(display.back);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed ASSERT, and effects is then still null.
    if (effects) effects->ReleaseImages();
    GameTest::TearDown();
  }
  std::unique_ptr<Effects> effects;
  // What the last Update started: the slot of the spark for each fighter's hit, or -1 when that
  // fighter started none.
  SparkStarts started = {};
  // One frame of the sparks: this frame's hits start theirs, all play on, then they are drawn.
  bool playFrame(const WarriorStatus& s1, const WarriorStatus& s2) {
    // Update comes before Draw, so a new spark is shown at position 0 on the very frame of its
    // hit. The result is Draw's alone.
    started = effects->Update(sparks, s1, s2, gameRandom);
    return effects->Draw(sparks);
  }
};

TEST_F(EffectsTest, LoadsTheSheetAndRows) {
  EXPECT_EQ(effects->load_failed, 0);
  EXPECT_EQ(effects->sheet.last_image, 0);
  EXPECT_NE(effects->surfaces[0], nullptr);
  // An index, not a count: frames 10, 11 and 12 end at 2.
  EXPECT_EQ(effects->table.animations[0].last, 2);
  EXPECT_EQ(effects->fx.ddfx, platform::DDBLTFX_MIRRORLEFTRIGHT);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(EffectsTest, TheHitClassSetsTheHeightOnTheDefender) {
  struct Case {
    char hitClass;
    int32_t y;
  } cases[] = {{'A', 150 - 30}, {'M', 150 - 30}, {'L', 150}, {'H', 90}, {'q', 150 - 30}};
  // Class L puts the spark at the feet, 150; H at the top, 150 - 60 = 90; A, M and the unknown q
  // at half height, 150 - 30 = 120. The 8 by 6 picture is centred there, so its left edge is 140 -
  // 4 = 136 and its top is y - 3.
  for (const Case& c : cases) {
    effects->Reset(sparks);
    WarriorStatus attacker = fighter(100, 150), defender = fighter(140, 150);
    hits(attacker, 1, c.hitClass);
    ASSERT_TRUE(playFrame(attacker, defender));
    const Effect& e = sparks.slots[0];
    EXPECT_EQ(e.active, 1) << c.hitClass;
    EXPECT_EQ(e.anim, kStrikeSpark) << c.hitClass;
    EXPECT_EQ(e.pos, 0) << c.hitClass;
    EXPECT_EQ(e.x, 140) << c.hitClass;
    EXPECT_EQ(e.y, c.y) << c.hitClass;
    EXPECT_EQ(e.mirror, 'n') << c.hitClass;
    EXPECT_EQ(e.dst_rect.left, 136) << c.hitClass;
    EXPECT_EQ(e.dst_rect.top, c.y - 3) << c.hitClass;
    EXPECT_EQ(sparks.next_slot, 1) << c.hitClass;
    EXPECT_EQ(started.slot[0], 0) << c.hitClass;
    EXPECT_EQ(started.slot[1], -1) << c.hitClass;
  }
  // Half of an odd picture height is truncated.
  effects->Reset(sparks);
  WarriorStatus attacker = fighter(100, 150), defender = fighter(140, 150);
  // 61 / 2 gives 30, so y stays 120.
  defender.src_rect.bottom = 61;
  hits(attacker, 1, 'A');
  ASSERT_TRUE(playFrame(attacker, defender));
  EXPECT_EQ(sparks.slots[0].y, 120);
}

TEST_F(EffectsTest, TheSparkRowFollowsTheKindAndTheBlock) {
  struct Case {
    int32_t kind;
    int32_t defenderState;
    bool special;  // a random one of rows 1 to 3
    int32_t row;
  } cases[] = {{1, 0, false, kStrikeSpark}, {2, 0, true, 0}, {2, 5, false, kBlockSpark},
               {1, 5, false, kBlockSpark},  {3, 0, true, 0}, {4, 0, true, 0},
               {0, 4, false, kStrikeSpark}};
  // A defender in state 5 gets the block row whatever the kind of attack. Otherwise kinds 2, 3 and
  // 4 draw a row at random and kinds 0 and 1 give the strike spark.
  for (const Case& c : cases) {
    effects->Reset(sparks);
    WarriorStatus attacker = fighter(100, 150), defender = fighter(140, 150);
    hits(attacker, c.kind, 'M');
    defender.state = c.defenderState;
    SeedGameRandom(c.kind * 7 + 1);
    int32_t expected = c.row;
    // Draws the number Update is about to draw, then seeds again so that Update gets the same one.
    // This holds as long as the row is the first thing Update takes from the generator. The
    // remainder 0 to 2 becomes row 1 to 3.
    if (c.special) {
      expected = GameRand() % 3 + 1;
      SeedGameRandom(c.kind * 7 + 1);
    }
    ASSERT_TRUE(playFrame(attacker, defender));
    EXPECT_EQ(sparks.slots[0].anim, expected) << c.kind << " " << c.defenderState;
  }
}

// A spark belongs to the attacker's turn but takes its place and facing from the defender. The
// first fighter's hit is handled first and so gets the lower slot.
TEST_F(EffectsTest, BothHitsInOneFrameTakeSlotsInOrder) {
  WarriorStatus s1 = fighter(100, 150), s2 = fighter(200, 150);
  s2.facing_left = 1;
  hits(s1, 1, 'L');
  hits(s2, 1, 'H');
  ASSERT_TRUE(playFrame(s1, s2));
  EXPECT_EQ(started.slot[0], 0);
  EXPECT_EQ(started.slot[1], 1);
  EXPECT_EQ(sparks.slots[0].x, 200);  // s1's spark, on s2
  EXPECT_EQ(sparks.slots[0].y, 150);
  EXPECT_EQ(sparks.slots[0].facing_left, 1);
  EXPECT_EQ(sparks.slots[1].x, 100);  // s2's spark, on s1
  EXPECT_EQ(sparks.slots[1].y, 90);
  EXPECT_EQ(sparks.slots[1].facing_left, 0);
  EXPECT_EQ(sparks.next_slot, 2);
}

TEST_F(EffectsTest, TheTwentyFirstSparkTakesSlotZero) {
  WarriorStatus defender = fighter(0, 150);
  defender.state = 5;
  for (int i = 0; i < 21; ++i) {
    WarriorStatus attacker = fighter(0, 150);
    hits(attacker, 1, 'M');
    // A different x for each spark shows later which one a slot holds: spark i stands at 10 * i.
    defender.x = 10 * i;
    ASSERT_TRUE(playFrame(attacker, defender));
  }
  // Spark 20, at x 200, has replaced spark 0. Spark 1 has played 19 frames since its start and
  // spark 19 just one, so only the oldest slot was reused.
  EXPECT_EQ(sparks.slots[0].x, 200);
  EXPECT_EQ(sparks.slots[0].pos, 0);
  EXPECT_EQ(sparks.slots[1].x, 10);
  EXPECT_EQ(sparks.slots[1].pos, 19);
  EXPECT_EQ(sparks.slots[19].pos, 1);
  EXPECT_EQ(sparks.next_slot, 1);
  for (const Effect& e : sparks.slots) EXPECT_EQ(e.active, 1);
  // The blank first frame of the block row is not drawn.
  EXPECT_EQ(pixel(200, 122), 0);
}

TEST_F(EffectsTest, ARowOfThreeFramesShowsOnThreeFramesAndMoves) {
  for (int32_t facing : {0, 1}) {
    effects->Reset(sparks);
    WarriorStatus attacker = fighter(100, 150), defender = fighter(140, 150);
    defender.facing_left = facing;
    hits(attacker, 1, 'M');
    // Forward means towards the side the defender faces, so the second frame's move of 2 becomes
    // -2 when it faces left; the move down is the same for both.
    int32_t step = facing ? -2 : 2;
    const int32_t xs[] = {140, 140 + step, 140 + step};
    const int32_t ys[] = {120, 121, 121};
    for (int frame = 0; frame < 4; ++frame) {
      // Without clearing, the picture of the frame before would still be there to satisfy the
      // pixel checks.
      DDClearSurface(display.back);
      ASSERT_TRUE(playFrame(attacker, defender));
      // Cleared after the first round, or each later frame would start a further spark.
      attacker.hit_landed = 0;
      const Effect& e = sparks.slots[0];
      // The row has run out on the fourth round. The arrays hold three positions, so this branch
      // checks the last one and skips the lookups below.
      if (frame == 3) {
        EXPECT_EQ(e.active, 0) << facing;
        EXPECT_EQ(pixel(xs[2], ys[2]), 0) << facing;
        continue;
      }
      EXPECT_EQ(e.active, 1) << facing << " " << frame;
      EXPECT_EQ(e.pos, frame) << facing;
      EXPECT_EQ(e.x, xs[frame]) << facing << " " << frame;
      EXPECT_EQ(e.y, ys[frame]) << facing << " " << frame;
      // The picture sits centred on the spark; its key-coloured top row is not drawn.
      EXPECT_NE(pixel(xs[frame], ys[frame]), 0) << facing << " " << frame;
      EXPECT_EQ(pixel(xs[frame], ys[frame] - 3), 0) << facing << " " << frame;
    }
  }
}

TEST_F(EffectsTest, ASparkOnALeftFacingDefenderIsMirroredAndCutOnTheShownSide) {
  struct Case {
    int32_t facing;
    int32_t x;
    platform::Rect src, dst;
    // The two leftmost pixels shown. Both are needed in the cut cases, where the change between
    // red and blue falls between them.
    uint16_t leftmost, next;
  } cases[] = {
      {0, 100, {0, 0, 8, 6}, {96, 117, 104, 123}, kRed, kRed},
      {1, 100, {0, 0, 8, 6}, {96, 117, 104, 123}, kBlue, kBlue},
      {0, 1, {3, 0, 8, 6}, {0, 117, 5, 123}, kRed, kBlue},  // columns 3 to 7 shown
      {1, 1, {0, 0, 5, 6}, {0, 117, 5, 123}, kBlue, kRed},  // columns 4 down to 0 shown
  };
  // At x 1 the picture would span -3 to 5, so three columns are lost on the left of the screen.
  // Unmirrored these are source columns 0 to 2, leaving 3 to 7: red, then blue. Mirrored, the
  // screen's left shows the source's right, so columns 5 to 7 go and column 4, blue, comes first.
  for (const Case& c : cases) {
    effects->Reset(sparks);
    DDClearSurface(display.back);
    WarriorStatus attacker = fighter(100, 150), defender = fighter(c.x, 150);
    defender.facing_left = c.facing;
    hits(attacker, 1, 'M');
    ASSERT_TRUE(playFrame(attacker, defender));
    const Effect& e = sparks.slots[0];
    EXPECT_EQ(e.mirror, c.facing ? 'h' : 'n');
    EXPECT_EQ(e.src_rect.left, c.src.left) << c.facing << " " << c.x;
    EXPECT_EQ(e.src_rect.right, c.src.right) << c.facing << " " << c.x;
    EXPECT_EQ(e.dst_rect.left, c.dst.left) << c.facing << " " << c.x;
    EXPECT_EQ(e.dst_rect.right, c.dst.right) << c.facing << " " << c.x;
    EXPECT_EQ(pixel(c.dst.left, 120), c.leftmost) << c.facing << " " << c.x;
    EXPECT_EQ(pixel(c.dst.left + 1, 120), c.next) << c.facing << " " << c.x;
  }
}

TEST_F(EffectsTest, ASparkOffTheScreenPlaysOnUnseen) {
  WarriorStatus attacker = fighter(100, 150), defender = fighter(400, 150);
  hits(attacker, 1, 'M');
  ASSERT_TRUE(playFrame(attacker, defender));
  EXPECT_EQ(sparks.slots[0].active, 1);
  EXPECT_EQ(sparks.slots[0].dst_rect.left, 396);
  // The hit is still set, so this call starts a second spark: its y is 300 - 30 = 270 and its top
  // 267, below the screen. Drawing it is no failure, and its rectangle keeps the unclipped
  // position.
  defender = fighter(100, 300);
  ASSERT_TRUE(playFrame(attacker, defender));
  EXPECT_EQ(sparks.slots[1].active, 1);
  EXPECT_EQ(sparks.slots[1].dst_rect.top, 267);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(EffectsTest, AFailedBlitLogsAndFails) {
  WarriorStatus attacker = fighter(100, 150), defender = fighter(140, 150);
  hits(attacker, 1, 'M');
  platform::LockedPixels locked;
  // A locked surface refuses blits with DDERR_SURFACEBUSY, which makes Draw fail without damaging
  // any file. The log gets the message first, then the name of the result.
  ASSERT_EQ(display.back->Lock(&locked), kOk);
  EXPECT_FALSE(playFrame(attacker, defender));
  display.back->Unlock();
  std::vector<std::string> expected = {"projectile update failed!",
                                       DDResultName(DDERR_SURFACEBUSY)};
  EXPECT_EQ(logLines(), expected);
}

TEST_F(EffectsTest, MissingFilesAndPicturesDrawNothing) {
  effects->ReleaseImages();
  std::filesystem::remove("effects/spark.bmp");
  // The rows were read by the constructor and stay usable, so the hit still starts a spark; only
  // its picture is missing, and Draw passes over it.
  effects->MakeImages();
  EXPECT_EQ(effects->load_failed, 1);
  EXPECT_EQ(effects->surfaces[0], nullptr);
  WarriorStatus attacker = fighter(100, 150), defender = fighter(140, 150);
  hits(attacker, 1, 'M');
  EXPECT_TRUE(playFrame(attacker, defender));
  EXPECT_EQ(pixel(140, 120), 0);

  std::filesystem::remove_all("effects");
  auto empty = std::make_unique<Effects>();
  // Already set before MakeImages, since the constructor itself failed to find the files. The
  // calls that follow must all cope with having no rows and no pictures.
  EXPECT_EQ(empty->load_failed, 1);
  empty->MakeImages();
  empty->Reset(sparks);
  empty->Update(sparks, attacker, defender, gameRandom);
  EXPECT_TRUE(empty->Draw(sparks));
  EXPECT_EQ(pixel(140, 120), 0);
  empty->ReleaseImages();
  EXPECT_TRUE(logLines().empty());
}

TEST_F(EffectsTest, ReleaseImagesLetsGoOfEverySurface) {
  platform::Surface* made = effects->surfaces[0];
  ASSERT_NE(made, nullptr);
  // The extra reference keeps the surface alive past ReleaseImages. If the last Release then
  // returns 0, Effects has given up its own reference.
  made->AddRef();
  effects->ReleaseImages();
  EXPECT_EQ(effects->surfaces[0], nullptr);
  EXPECT_EQ(made->Release(), 0u);
}
