// The online battle's network panel: its figures, the frames rolled back over the last second,
// and where it draws on the fight's frame.
#include "netplay/net_overlay.h"

#include <cstring>

#include "graphics/display.h"
#include "netplay/lobby_protocol.h"
#include "support/test_env.h"
#include "training/overlay_canvas.h"

TEST(NetOverlay, LinesNameEachFigure) {
  NetFigures f;
  f.roundTripMs = 48;
  f.delay = 3;
  f.rollbackFrames = 17;
  f.lost = 2;
  EXPECT_EQ(NetOverlayLines(f), (std::vector<std::string>{"RTT 48 MS", "DELAY 3", "ROLLBACK 17",
                                                          "LOST 2", "DIRECT"}));
  // The way the lobby found, as both sides name it.
  f.path = MatchPathName(MatchPath::Punched);
  EXPECT_EQ(NetOverlayLines(f).back(), "PUNCHED");
}

// The running count grows by what each frame ran again; a second of frames later, those runs
// are no longer counted.
TEST(NetOverlay, RollbackFramesOfTheLastSecond) {
  RollbackSecond second;
  EXPECT_EQ(second.frames(), 0);
  int32_t total = 0;
  second.Frame(total += 4);  // a rollback of four frames
  EXPECT_EQ(second.frames(), 4);
  for (int32_t f = 1; f < RollbackSecond::kFrames; ++f) second.Frame(total);
  EXPECT_EQ(second.frames(), 4);
  second.Frame(total += 2);
  EXPECT_EQ(second.frames(), 2);  // the first is a second old now
  for (int32_t f = 0; f < RollbackSecond::kFrames; ++f) second.Frame(total += 1);
  EXPECT_EQ(second.frames(), RollbackSecond::kFrames);
}

class NetOverlayDrawTest : public GameTest {
 protected:
  // The back buffer all one colour, then the overlay; the bounds of the pixels it changed.
  platform::Rect drawn(bool shown, bool hint) {
    if (display.back == nullptr) openDisplay();
    platform::Rect changed{320, 200, 0, 0};
    {
      OverlayCanvas c(display.back);
      for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x) c.Pixel(x, y, kGround);
    }
    NetFigures f;
    f.roundTripMs = 1234;
    f.rollbackFrames = 71;
    f.lost = 99999;
    DrawNetOverlay(display.back, f, shown, hint);
    OverlayCanvas c(display.back);
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x)
        if (c.At(x, y) != kGround) {
          changed.left = std::min(changed.left, x);
          changed.top = std::min(changed.top, y);
          changed.right = std::max(changed.right, x + 1);
          changed.bottom = std::max(changed.bottom, y + 1);
        }
    return changed;
  }
  static constexpr uint16_t kGround = Rgb565(200, 120, 60);
};

// The panel, or else the hint, sits at the left under the gauges, narrow enough to leave the
// middle (where the battle's texts are) alone; neither asked for, nothing is drawn.
TEST_F(NetOverlayDrawTest, DrawsUnderTheLeftGaugesOnly) {
  const platform::Rect panel = drawn(true, true);
  EXPECT_EQ(panel.left, kNetOverlayX - 1);
  EXPECT_EQ(panel.top, kNetOverlayY - 1);
  EXPECT_LE(panel.right, 60);
  EXPECT_LE(panel.bottom, kNetOverlayY + 5 * kTextLine);
  const platform::Rect hint = drawn(false, true);
  EXPECT_EQ(hint.top, kNetOverlayY - 1);
  EXPECT_LE(hint.bottom, kNetOverlayY + kTextLine);
  EXPECT_EQ(hint.right, kNetOverlayX + OverlayCanvas::TextWidth("F3 NETWORK"));
  const platform::Rect none = drawn(false, false);
  EXPECT_EQ(none.right, 0);
  EXPECT_TRUE(testenv::logLines().empty());
}
