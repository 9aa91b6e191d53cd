// Tests of the taps that scale the picture for both scalings, and of the
// scaler that draws it by hand (the window surface, screenshots).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/sdl_geometry.h"

namespace platform {
namespace {

// How many picture rows each mode row covers in all, its share of mixed rows counted in part.
std::vector<double> coverage(const std::vector<Tap>& taps, int32_t modeSize) {
  std::vector<double> rows(size_t(modeSize), 0.0);
  for (const Tap& t : taps) {
    rows[size_t(t.first)] += (256.0 - t.share) / 256.0;
    rows[size_t(t.second)] += t.share / 256.0;
  }
  return rows;
}

TEST(SdlPictureLayout, EveryModeRowCoversTheSameHeightAndOnlyItsEdgesAreMixed) {
  struct Case {
    int32_t windowWidth, windowHeight, modeWidth, modeHeight;
  } const cases[] = {{1000, 700, 320, 200},  {640, 480, 320, 200},  {1024, 768, 320, 200},
                     {1920, 1080, 320, 200}, {800, 576, 320, 200},  {1000, 700, 800, 600},
                     {1280, 960, 800, 600},  {2560, 1440, 800, 600}};
  for (const Case& c : cases) {
    for (const Scaling scaling : {Scaling::Smooth, Scaling::Sharp}) {
      const bool smooth = scaling == Scaling::Smooth;
      SCOPED_TRACE(::testing::Message()
                   << c.windowWidth << "x" << c.windowHeight << " mode " << c.modeWidth << "x"
                   << c.modeHeight << (smooth ? " smooth" : " sharp"));
      const PictureLayout layout =
          layoutPicture(c.windowWidth, c.windowHeight, c.modeWidth, c.modeHeight, scaling, 0);
      for (const bool across : {false, true}) {
        const int32_t size = across ? layout.width : layout.height;
        const int32_t mode = across ? c.modeWidth : c.modeHeight;
        const int32_t factor = across ? layout.factorX : layout.factorY;
        const std::vector<Tap> taps = pictureTaps(size, mode, factor, smooth);
        ASSERT_EQ(taps.size(), size_t(size));
        const std::vector<double> rows = coverage(taps, mode);
        const double even = double(size) / mode;
        // Nearest sampling at 2.4 times gives rows of 2 and 3; the edges are left out.
        for (int32_t r = 2; r < mode - 2; ++r)
          ASSERT_NEAR(rows[size_t(r)], even, smooth ? 0.15 : 0.0) << "mode row " << r;
        int32_t mixed = 0;
        for (const Tap& t : taps) mixed += t.share != 0;
        if (!smooth) {
          EXPECT_EQ(mixed, 0);
        }
        // Whole steps first: mixing happens only where one mode row meets the next.
        EXPECT_LE(mixed, 2 * (mode - 1));
        // Each picture pixel shows neighbours, in order.
        for (size_t i = 1; i < taps.size(); ++i) {
          ASSERT_LE(taps[i - 1].first, taps[i].first);
          ASSERT_LE(taps[i].second - taps[i].first, 1);
        }
      }
    }
  }
}

TEST(SdlPictureScaler, SharpRowsRepeatPixelsAndSmoothOnesMixAtTheEdgesOnly) {
  // Two columns and two rows: black, white / white, black.
  const std::vector<uint16_t> frame = {0x0000, 0xFFFF, 0xFFFF, 0x0000};
  std::vector<uint32_t> colours(0x10000);
  for (uint32_t p = 0; p < 0x10000; ++p) colours[p] = rgb565ToRgb(uint16_t(p));
  PictureScaler scaler;
  std::vector<uint32_t> row(6);

  // Sharp, 3 times: each pixel three times over.
  scaler.setLayout(PictureLayout{0, 0, 6, 6, 3, 3}, 2, 2, Scaling::Sharp);
  scaler.drawRow(1, frame.data(), colours.data(), true, row.data());
  EXPECT_EQ(row, (std::vector<uint32_t>{0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
  scaler.drawRow(4, frame.data(), colours.data(), true, row.data());
  EXPECT_EQ(row, (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0}));

  // Smooth, doubled then to 6 wide: the middle column is grey, the outer ones as they were.
  scaler.setLayout(PictureLayout{0, 0, 6, 6, 2, 2}, 2, 2, Scaling::Smooth);
  scaler.newFrame();
  scaler.drawRow(0, frame.data(), colours.data(), true, row.data());
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[5], 0xFFFFFFu);
  const uint32_t mid = row[2] & 0xFF;
  EXPECT_GT(mid, 0x20u);
  EXPECT_LT(mid, 0xE0u);
  EXPECT_EQ(row[2], mid * 0x010101u) << "the channels mix alike";
  // Without mixing (a surface whose channels are not bytes) the nearer pixel is taken.
  scaler.drawRow(0, frame.data(), colours.data(), false, row.data());
  for (uint32_t p : row) EXPECT_TRUE(p == 0 || p == 0xFFFFFF);
}

}  // namespace
}  // namespace platform
