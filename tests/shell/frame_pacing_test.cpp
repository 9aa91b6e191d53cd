// Frame pacing: the 14 ms wait, quit messages and the tick count wrapping around.
#include "shell/frame_pacing.h"

#include "support/test_env.h"

class FramePacingTest : public GameTest {};

TEST_F(FramePacingTest, WaitsUntilFourteenMillisecondsAfterTheFrameStart) {
  struct Case {
    uint32_t start;
    uint32_t spent;  // time the frame's work took
    uint32_t endsAt;
  } cases[] = {{1000, 0, 1014}, {1000, 9, 1014}, {1000, 30, 1030}, {0xFFFFFFF8u, 0, 6}};
  for (const Case& c : cases) {
    backend.setClock(c.start);
    BeginFrame();
    backend.advance(c.spent);
    int32_t code = -1;
    EXPECT_TRUE(FrameWait(code));
    EXPECT_EQ(backend.tickCount(), c.endsAt) << c.start << "+" << c.spent;
  }
}

TEST_F(FramePacingTest, AQuitMessageEndsTheWaitWithItsCodeAndStays) {
  backend.setClock(500);
  backend.postQuit(3, 505);
  BeginFrame();
  int32_t code = -1;
  EXPECT_FALSE(FrameWait(code));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(backend.tickCount(), 505u);
  BeginFrame();
  code = -1;
  EXPECT_FALSE(FrameWait(code));  // a closed window keeps ending every screen
  EXPECT_EQ(code, 3);
}

// A key going down or up wakes the backend's wait, but the frame still waits out its 14 ms.
TEST_F(FramePacingTest, KeysPressedDuringTheWaitDoNotShortenIt) {
  backend.setClock(2000);
  backend.holdKey(0x1E, 2004, 2009);
  BeginFrame();
  int32_t code = -1;
  EXPECT_TRUE(FrameWait(code));
  EXPECT_EQ(backend.tickCount(), 2014u);
  // The wait itself ends where a key changes.
  backend.holdKey(0x1E, 2020, 2025);
  backend.waitMessage(2100);
  EXPECT_EQ(backend.tickCount(), 2020u);
  backend.waitMessage(2100);
  EXPECT_EQ(backend.tickCount(), 2025u);
}
