// The head-up display: set-up, gauges walking to their values, both sides' bar geometry.
#include "battle/face.h"

#include <cstdio>
#include <cstring>

#include "graphics/display.h"
#include "shell/error_log.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

// Column x of every bar picture has a colour of its own, never black (the transparent colour).
uint32_t columnColour(int x) {
  return uint32_t((x % 32) * 8) << 16 | uint32_t((x / 32 + 1) * 8) << 8 | 0x40;
}
uint16_t native(uint32_t rgb) {
  return platform::rgbTo565((rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}
uint16_t column(int x) {
  return native(columnColour(x));
}

constexpr uint32_t kMarker = 0xF0F0F0;
constexpr uint32_t kGlyphA = 0x80FF00;
constexpr uint32_t kGlyphB = 0x0080FF;

void writeBar(const std::string& path, int width, int height) {
  std::vector<uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px.push_back(columnColour(x));
  testenv::writeBinary(path, testenv::makeBmp24(width, height, px));
}

// A transparent frame with one marker pixel in its bottom-left corner.
void writeFrame(const std::string& path, int width, int height) {
  std::vector<uint32_t> px(size_t(width * height), 0);
  px[size_t((height - 1) * width)] = kMarker;
  testenv::writeBinary(path, testenv::makeBmp24(width, height, px));
}

// Letters A and B are solid 3 by 4 blocks; the rest are 1 by 1.
void writeFont() {
  std::string text = "255 0 255\n";
  for (int i = 0; i < 26; ++i) {
    int w = i < 2 ? 3 : 1, h = i < 2 ? 4 : 1;
    uint32_t colour = i == 0 ? kGlyphA : i == 1 ? kGlyphB : 0x404040;
    std::string name = std::string("font/") + char('a' + i) + ".bmp";
    testenv::writeBinary(name,
                         testenv::makeBmp24(w, h, std::vector<uint32_t>(size_t(w * h), colour)));
    text += std::string("font\\") + char('a' + i) + ".bmp\n";
  }
  testenv::writeFile("fonts/battlefont.dat", text);
}

void writeContent() {
  writeFont();
  writeFrame("face/l&mbar.bmp", 160, 41);
  writeBar("face/lfill.bmp", 131, 3);
  writeFrame("face/kibar.bmp", 156, 30);
  writeBar("face/kfill1.bmp", 131, 3);
  writeBar("face/kfill2.bmp", 131, 3);
  writeBar("face/kfill3.bmp", 131, 3);
  writeBar("face/mfill.bmp", 111, 10);
}

}  // namespace

class FaceTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    writeContent();
  }
  void TearDown() override {
    face.Release();
    GameTest::TearDown();
  }
  uint16_t at(int x, int y) { return display.back->row(y)[x]; }
  // Pixels x0 to x1 - 1 of row y come from the bar's columns first, first + 1, ...
  void expectColumns(int y, int x0, int x1, int first) {
    for (int x = x0; x < x1; ++x) ASSERT_EQ(at(x, y), column(first + x - x0)) << x << "," << y;
  }
  // The same, mirrored: pixel x0 shows column last, x0 + 1 column last - 1, ...
  void expectMirrored(int y, int x0, int x1, int last) {
    for (int x = x0; x < x1; ++x) ASSERT_EQ(at(x, y), column(last - (x - x0))) << x << "," << y;
  }
  void expectBlank(int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) ASSERT_EQ(at(x, y), 0) << x << "," << y;
  }
  void clearBack() { DDClearSurface(display.back); }
  // One frame of the gauges: a step towards the fighters' values, then the drawing.
  bool lifeMeteo() {
    StepLifeMeteo(gauges, s1, s2);
    return face.DrawLifeMeteo(gauges, s1, s2);
  }
  bool ki() {
    StepKi(gauges, s1, s2);
    return face.DrawKi(gauges);
  }

  Face face = {};
  FaceGauges gauges = {};
  WarriorStatus s1 = {};
  WarriorStatus s2 = {};
};

TEST_F(FaceTest, InitLoadsThePictures) {
  ASSERT_TRUE(face.Init(1));
  EXPECT_EQ(face.fx.size, 100u);
  ASSERT_NE(face.meteo_fill, nullptr);
  EXPECT_TRUE(face.life_fill->hasColorKey());
  EXPECT_EQ(face.life_fill->colorKey(), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FaceTest, InitFailuresLogWhatWasMissing) {
  const std::pair<const char*, const char*> cases[] = {
      {"fonts/battlefont.dat", nullptr},
      {"face/l&mbar.bmp", "Failed to get lmbar surf."},
      {"face/lfill.bmp", "Failed to get lfill surf."},
      {"face/kibar.bmp", "Failed to get kibar surf."},
      {"face/kfill1.bmp", "Failed to get kfill1 surf."},
      {"face/kfill2.bmp", "Failed to get kfill2 surf."},
      {"face/kfill3.bmp", "Failed to get kfill3 surf."},
      {"face/mfill.bmp", "Failed to get mfill surf."},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    writeContent();
    std::remove(file);
    std::remove(kErrorLogName);
    face.Release();
    EXPECT_FALSE(face.Init(1));
    if (message == nullptr) {
      // The font reader says why first.
      EXPECT_EQ(logLines(), (std::vector<std::string>{"could not find this font file.",
                                                      "Unable to get interface font."}));
    } else {
      EXPECT_EQ(logLines(), std::vector<std::string>{message});
    }
  }
  // Pictures loaded before the missing one stay loaded.
  EXPECT_NE(face.ki_fill3, nullptr);
}

TEST_F(FaceTest, LifeWalksOnePointAFrameAndTheUpperBarAppearsAt201) {
  ASSERT_TRUE(face.Init(1));
  s1.life = s2.life = 300;
  for (int frame = 1; frame <= 200; ++frame) ASSERT_TRUE(lifeMeteo());
  EXPECT_EQ(gauges.life1_shown, 200);
  EXPECT_EQ(gauges.life2_shown, 200);
  clearBack();
  s1.life = s2.life = 300;
  ASSERT_TRUE(lifeMeteo());
  EXPECT_EQ(gauges.life1_shown, 201);
  // One point: t(99 * 1.31) = 129, so the last two columns at 16 + 129.
  expectBlank(16, 0, 145);
  expectColumns(16, 145, 147, 129);
  expectBlank(16, 147, 160);
  // Right: t(1 * 1.31 + 173) = 174, one pixel.
  EXPECT_NE(at(173, 16), 0);
  expectBlank(16, 174, 320);

  // And back down, one point a frame, never past the ends.
  s1.life = -40;
  for (int frame = 0; frame < 201; ++frame) ASSERT_TRUE(lifeMeteo());
  EXPECT_EQ(gauges.life1_shown, 0);
  ASSERT_TRUE(lifeMeteo());
  EXPECT_EQ(gauges.life1_shown, 0);
  s2.life = 999;
  for (int frame = 0; frame < 200; ++frame) ASSERT_TRUE(lifeMeteo());
  EXPECT_EQ(gauges.life2_shown, 300);
}

TEST_F(FaceTest, DisplayedLife250OnBothSides) {
  ASSERT_TRUE(face.Init(1));
  gauges.life1_shown = gauges.life2_shown = 250;
  s1.life = s2.life = 250;
  std::strcpy(s1.name, "AB");
  std::strcpy(s2.name, "AB");
  clearBack();
  ASSERT_TRUE(lifeMeteo());

  // Left: lower and middle bars full, the upper one loses its first 65 columns.
  expectColumns(24, 12, 143, 0);
  expectColumns(20, 14, 145, 0);
  expectBlank(16, 0, 81);
  expectColumns(16, 81, 147, 65);
  expectBlank(16, 147, 173);

  // Right: full bars mirrored; the upper one the whole picture squeezed into 173 to 238.
  expectMirrored(24, 177, 308, 130);
  expectMirrored(20, 175, 306, 130);
  EXPECT_EQ(at(173, 16), column(130));
  for (int x = 173; x < 238; ++x) ASSERT_NE(at(x, 16), 0) << x;
  expectBlank(16, 238, 320);

  // Frame marker at its corner on both sides, names at both top corners.
  EXPECT_EQ(at(0, 40), native(kMarker));
  EXPECT_EQ(at(319, 40), native(kMarker));
  EXPECT_EQ(at(0, 0), native(kGlyphA));
  EXPECT_EQ(at(3, 3), native(kGlyphB));
  EXPECT_EQ(at(314, 0), native(kGlyphA));
  EXPECT_EQ(at(319, 3), native(kGlyphB));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FaceTest, MeteoBars) {
  ASSERT_TRUE(face.Init(1));
  gauges.meteo1_shown = gauges.meteo2_shown = 100;
  s1.meteo = s2.meteo = 100;
  clearBack();
  ASSERT_TRUE(lifeMeteo());
  for (int y = 30; y < 40; ++y) {
    expectColumns(y, 28, 139, 0);
    expectMirrored(y, 181, 292, 110);
    expectBlank(y, 292, 320);
  }

  // Half: the left bar loses t(50 * 1.11) = 55 columns; the right shows the same cut part,
  // mirrored and squeezed into 181 to t(50 * 1.11 + 181) = 236.
  gauges.meteo1_shown = gauges.meteo2_shown = 50;
  s1.meteo = s2.meteo = 50;
  clearBack();
  ASSERT_TRUE(lifeMeteo());
  expectBlank(30, 0, 83);
  expectColumns(30, 83, 139, 55);
  EXPECT_EQ(at(181, 35), column(110));
  for (int x = 181; x < 236; ++x) ASSERT_NE(at(x, 35), 0) << x;
  for (int x = 181; x < 236; ++x) ASSERT_NE(at(x, 35), column(0)) << x;
  expectBlank(35, 236, 320);

  // Empty: nothing drawn; the values walk one point a frame.
  gauges.meteo1_shown = 1;
  s1.meteo = 0;
  s2.meteo = 100;
  clearBack();
  ASSERT_TRUE(lifeMeteo());
  EXPECT_EQ(gauges.meteo1_shown, 0);
  EXPECT_EQ(gauges.meteo2_shown, 51);
  expectBlank(35, 0, 160);
}

TEST_F(FaceTest, KiGaugesOnBothSides) {
  ASSERT_TRUE(face.Init(1));
  ASSERT_TRUE(lifeMeteo());  // sets the mirroring the ki pass relies on
  gauges.ki1_shown = gauges.ki2_shown = 150;
  s1.ki = s2.ki = 150;
  clearBack();
  ASSERT_TRUE(ki());
  // Left: upper bar empty, middle half (65 columns cut) at 14 + 65, lower full at 16.
  expectBlank(184, 0, 177);
  expectBlank(188, 0, 79);
  expectColumns(188, 79, 145, 65);
  expectColumns(192, 16, 147, 0);
  // Right: middle squeezed into 175 to 240, lower full mirrored from 173.
  expectBlank(184, 160, 320);
  EXPECT_EQ(at(175, 188), column(130));
  for (int x = 175; x < 240; ++x) ASSERT_NE(at(x, 188), 0) << x;
  expectBlank(188, 240, 320);
  expectMirrored(192, 173, 304, 130);
  // The frame's marker on both sides.
  EXPECT_EQ(at(0, 199), native(kMarker));
  EXPECT_EQ(at(319, 199), native(kMarker));

  // Full: the upper bars at 12 and 177.
  gauges.ki1_shown = gauges.ki2_shown = 300;
  s1.ki = s2.ki = 300;
  ASSERT_TRUE(ki());
  expectColumns(184, 12, 143, 0);
  expectMirrored(184, 177, 308, 130);
}

TEST_F(FaceTest, KiWalksTwoPointsAFrameAndNegativeKiIsEmpty) {
  ASSERT_TRUE(face.Init(1));
  ASSERT_TRUE(lifeMeteo());
  gauges.ki1_shown = 300;
  s1.ki = 0;
  s2.ki = 3;
  for (int frame = 1; frame < 150; ++frame) ASSERT_TRUE(ki());
  EXPECT_EQ(gauges.ki1_shown, 2);
  EXPECT_EQ(gauges.ki2_shown, 3);  // two points, then the last one
  ASSERT_TRUE(ki());
  EXPECT_EQ(gauges.ki1_shown, 0);

  // Exhausted: a negative ki shows an empty gauge.
  s1.ki = s2.ki = -50;
  clearBack();
  ASSERT_TRUE(ki());
  EXPECT_EQ(gauges.ki1_shown, 0);
  EXPECT_EQ(gauges.ki2_shown, 1);
  ASSERT_TRUE(ki());
  EXPECT_EQ(gauges.ki2_shown, 0);
  clearBack();
  ASSERT_TRUE(ki());
  for (int y : {184, 188, 192}) expectBlank(y, 0, 320);
}

TEST_F(FaceTest, FailedCopiesLogAndGiveFalse) {
  // A frame wider than the screen cannot be copied to (0, 0).
  writeFrame("face/l&mbar.bmp", 400, 41);
  ASSERT_TRUE(face.Init(1));
  EXPECT_FALSE(lifeMeteo());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Could not blit Life and Meteo bar.",
                                                  DDResultName(DDERR_INVALIDRECT)}));

  std::remove(kErrorLogName);
  face.Release();
  writeFrame("face/l&mbar.bmp", 160, 41);
  writeBar("face/kfill1.bmp", 400, 3);
  ASSERT_TRUE(face.Init(1));
  ASSERT_TRUE(lifeMeteo());
  s1.ki = 300;
  gauges.ki1_shown = 300;
  EXPECT_FALSE(ki());
  EXPECT_EQ(logLines(), std::vector<std::string>{"no surf blt"});
}
