// The stage: loading, the camera following the fighters and their shots, and the background.
#include "battle/stage.h"

#include "graphics/display.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

// A colour of its own for each picture position, so a copied pixel tells where it came from.
uint32_t colourAt(int x, int y) {
  return uint32_t((x % 32) * 8) << 16 | uint32_t((y % 64) * 4) << 8 | uint32_t((x / 32) * 8 % 256);
}
uint16_t native(uint32_t rgb) {
  return platform::rgbTo565((rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

void writePicture(const std::string& path, int width, int height) {
  std::vector<uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px.push_back(colourAt(x, y));
  testenv::writeBinary(path, testenv::makeBmp24(width, height, px));
}

}  // namespace

class StageTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
  }
  void TearDown() override {
    stage.Release();
    GameTest::TearDown();
  }
  // A stage of the given size with its camera reset, and both fighters standing on its floor.
  void loadStage(int width, int height) {
    writePicture("stages/bg.bmp", width, height);
    ASSERT_TRUE(stage.Load("Stages\\BG.bmp"));
    ASSERT_EQ(stage.failed, 0);
    stage.ResetCamera(camera);
    s1.y = s2.y = camera.ground_y;
  }
  void placeShots(int32_t x, int32_t y) {
    for (int i = 0; i < kShots; ++i) {
      s1.shots[i].x = s2.shots[i].x = x + i;
      s1.shots[i].y = s2.shots[i].y = y + i;
    }
  }
  // Every shot of both fighters moved by (dx, dy) from placeShots(x, y).
  void expectShots(int32_t x, int32_t y) {
    for (int i = 0; i < kShots; ++i) {
      EXPECT_EQ(s1.shots[i].x, x + i);
      EXPECT_EQ(s2.shots[i].x, x + i);
      EXPECT_EQ(s1.shots[i].y, y + i);
      EXPECT_EQ(s2.shots[i].y, y + i);
    }
  }

  Stage stage = {};
  StageCamera camera = {};
  WarriorStatus s1 = {};
  WarriorStatus s2 = {};
};

TEST_F(StageTest, ResetCentresTheViewOnTheBottomOfThePicture) {
  loadStage(640, 400);
  EXPECT_EQ(stage.width, 640);
  EXPECT_EQ(stage.height, 400);
  EXPECT_EQ(camera.camera_x, 160);
  EXPECT_EQ(camera.camera_y, 200);
  EXPECT_EQ(camera.ground_y, 180);
  EXPECT_TRUE(logLines().empty());
}

struct ScrollCase {
  const char* name;
  int width;
  int32_t camera_x;  // -1: as reset
  int32_t x1, x2;
  int32_t camera_after, x1_after, x2_after, shots_dx;
};

TEST_F(StageTest, HorizontalScrollingFollowsALeaderCloseToItsOpponent) {
  const ScrollCase cases[] = {
      {"fixed 320 picture", 320, -1, 5, 200, 0, 5, 200, 0},
      {"warrior 1 leads left", 640, -1, 5, 200, 155, 10, 205, 5},
      {"opponent 300 away", 640, -1, 5, 320, 160, 5, 320, 0},
      {"shift made in full, view clamped", 640, 3, 2, 100, 0, 10, 108, 8},
      {"warrior 2 leads right", 640, -1, 100, 315, 165, 95, 310, -5},
      {"warrior 2 leads left", 640, -1, 200, 4, 154, 206, 10, 6},
      {"warrior 1 leads right, clamped", 640, 318, 320, 200, 320, 310, 190, -10},
      {"right edge of the picture", 640, 320, 315, 200, 320, 315, 200, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    stage.Release();
    loadStage(c.width, 200);
    if (c.camera_x >= 0) camera.camera_x = c.camera_x;
    s1.x = c.x1;
    s2.x = c.x2;
    placeShots(50, 60);
    stage.Update(camera, s1, s2);
    EXPECT_EQ(camera.camera_x, c.camera_after);
    EXPECT_EQ(s1.x, c.x1_after);
    EXPECT_EQ(s2.x, c.x2_after);
    expectShots(50 + c.shots_dx, 60);
    EXPECT_EQ(camera.view.left, c.camera_after);
    EXPECT_EQ(camera.view.right, c.camera_after + 320);
    EXPECT_EQ(camera.camera_y, 0);
    EXPECT_EQ(camera.ground_y, 180);
  }
}

TEST_F(StageTest, AFlyerMovesTheViewUpAndItCreepsBackDown) {
  loadStage(320, 400);
  ASSERT_EQ(camera.camera_y, 200);
  s1.state = 5;  // in the air
  s1.y = 60;
  placeShots(50, 100);
  stage.Update(camera, s1, s2);
  EXPECT_EQ(camera.camera_y, 185);
  EXPECT_EQ(s1.y, 75);
  EXPECT_EQ(s2.y, 195);
  expectShots(50, 115);
  EXPECT_EQ(camera.ground_y, 195);
  EXPECT_EQ(camera.view.top, 185);
  EXPECT_EQ(camera.view.bottom, 385);

  // Both back on the floor: one pixel a frame, the floor rising on the screen with the view.
  s1.state = 0;
  for (int frame = 1; frame <= 15; ++frame) {
    s1.y = s2.y = camera.ground_y;  // the fighters land on the floor line of the last frame
    stage.Update(camera, s1, s2);
    EXPECT_EQ(camera.camera_y, 185 + frame);
    EXPECT_EQ(camera.ground_y, 195 - frame);
  }
  s1.y = s2.y = camera.ground_y;
  stage.Update(camera, s1, s2);
  EXPECT_EQ(camera.camera_y, 200);
  EXPECT_EQ(camera.ground_y, 180);
}

TEST_F(StageTest, VerticalChecksMoveOnlyByTheWholeAmount) {
  loadStage(320, 400);
  s1.state = s2.state = 5;

  // Too near the top of the picture to rise by 15: nothing moves.
  camera.camera_y = 10;
  s1.y = 60;
  s2.y = 120;
  stage.Update(camera, s1, s2);
  EXPECT_EQ(camera.camera_y, 10);
  EXPECT_EQ(s1.y, 60);
  EXPECT_EQ(s2.y, 120);
  EXPECT_EQ(camera.ground_y, 370);

  // Both low on the screen: the lower-leading fighter pulls the view down.
  camera.camera_y = 100;
  s1.y = 100;
  s2.y = 90;
  placeShots(0, 100);
  stage.Update(camera, s1, s2);
  EXPECT_EQ(camera.camera_y, 115);
  EXPECT_EQ(s1.y, 85);
  EXPECT_EQ(s2.y, 75);
  expectShots(0, 85);

  // Only one fighter low: the view stays.
  s1.y = 120;
  s2.y = 80;
  stage.Update(camera, s1, s2);
  EXPECT_EQ(camera.camera_y, 115);
  EXPECT_EQ(s1.y, 120);
}

TEST_F(StageTest, DrawsTheViewOfThePicture) {
  loadStage(640, 400);
  s1.x = 100;
  s2.x = 200;
  stage.Update(camera, s1, s2);
  ASSERT_TRUE(stage.Draw(camera));
  const int points[][2] = {{0, 0}, {319, 0}, {0, 199}, {319, 199}, {37, 101}};
  for (const auto& p : points) {
    EXPECT_EQ(display.back->row(p[1])[p[0]], native(colourAt(p[0] + 160, p[1] + 200)))
        << p[0] << "," << p[1];
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(StageTest, AMissingPictureLogsAndDrawsBlack) {
  ASSERT_TRUE(stage.Load("stages\\none.bmp"));
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Could not get bg hbm", "could not get bg surf"}));
  EXPECT_EQ(stage.failed, 1);
  // No picture ever read: a screen-sized stage with the floor at 180.
  stage.ResetCamera(camera);
  EXPECT_EQ(camera.camera_x, 0);
  EXPECT_EQ(camera.camera_y, 0);
  EXPECT_EQ(camera.ground_y, 180);

  display.back->row(5)[7] = 0xFFFF;
  s1.y = s2.y = camera.ground_y;
  stage.Update(camera, s1, s2);
  EXPECT_TRUE(stage.Draw(camera));
  EXPECT_EQ(display.back->row(5)[7], 0);

  // A failed load after a good one keeps the last stage's size.
  writePicture("bg.bmp", 640, 400);
  ASSERT_TRUE(stage.Load("bg.bmp"));
  ASSERT_TRUE(stage.Load("gone.bmp"));
  EXPECT_EQ(stage.failed, 1);
  EXPECT_EQ(stage.width, 640);
  EXPECT_EQ(stage.height, 400);
}

TEST_F(StageTest, AnUnreadablePictureIsNoSurface) {
  testenv::writeFile("broken.bmp", "BM not a picture");
  ASSERT_TRUE(stage.Load("broken.bmp"));
  EXPECT_EQ(stage.failed, 1);
  EXPECT_EQ(stage.picture, nullptr);
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Could not get bg hbm", "could not get bg surf"}));
}

TEST_F(StageTest, APictureSmallerThanTheScreenFailsToDraw) {
  writePicture("small.bmp", 100, 50);
  ASSERT_TRUE(stage.Load("small.bmp"));
  EXPECT_EQ(stage.failed, 0);
  stage.ResetCamera(camera);
  stage.Update(camera, s1, s2);
  EXPECT_FALSE(stage.Draw(camera));
  EXPECT_EQ(logLines(), std::vector<std::string>{"No bg blit."});
}
