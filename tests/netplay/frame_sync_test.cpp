// Time sync by frame advantage, on a model of two machines a few frames of latency apart: the
// side ahead makes up half the difference of the two leads, a frame at a time and spread out,
// without waiting past even (which would make the other side wait back), whatever the latency.
#include "netplay/frame_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct Model {
  // Each side's frames run by tick, so that a side hears the other's frames of `latency`
  // ticks ago (and the inputs run `delay` frames ahead of them).
  std::vector<int32_t> frames[2];
  FrameSync sync[2];
  std::vector<int32_t> waitTicks[2];
  int32_t latency = 0;

  int32_t heard(int side, int32_t tick) const {  // the other side's inputs known
    const int32_t at = tick - latency;
    return at < 0 ? 0 : frames[1 - side][size_t(at)] + 2;
  }
  int32_t lead(int side, int32_t tick) const {
    return frames[side][size_t(tick)] - heard(side, tick);
  }
  void run(int32_t startOffset, int32_t ticks) {
    frames[0] = {startOffset};
    frames[1] = {0};
    for (int32_t t = 0; t < ticks; ++t) {
      for (int side = 0; side < 2; ++side) {
        sync[side].Local(lead(side, t));
        // The other side's lead as it measured it, a latency ago.
        if (t >= latency) sync[side].Remote(lead(1 - side, t - latency));
      }
      for (int side = 0; side < 2; ++side) {
        const bool wait = sync[side].Wait(2 * latency);
        if (wait) waitTicks[side].push_back(t);
        frames[side].push_back(frames[side].back() + (wait ? 0 : 1));
      }
    }
  }
};

TEST(FrameSync, TheSideAheadMakesUpTheDifferenceOnceAndSpreadOut) {
  struct Case {
    int32_t latency, offset;
  } cases[] = {{0, 6}, {3, 6}, {8, 10}, {11, 1}, {11, -7}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "latency " << c.latency << " offset " << c.offset);
    Model m;
    m.latency = c.latency;
    m.run(c.offset, 600);
    const int ahead = c.offset >= 0 ? 0 : 1;
    const int32_t end = int32_t(m.frames[0].size()) - 1;
    // Even within a frame at the end: the one ahead waited about its lead, the other never.
    EXPECT_LE(std::abs(m.frames[0][size_t(end)] - m.frames[1][size_t(end)]), 1);
    EXPECT_GE(int32_t(m.waitTicks[ahead].size()), std::abs(c.offset) - 1);
    EXPECT_LE(int32_t(m.waitTicks[ahead].size()), std::abs(c.offset));
    EXPECT_EQ(m.waitTicks[1 - ahead].size(), 0u);
    for (size_t i = 1; i < m.waitTicks[ahead].size(); ++i)
      EXPECT_GE(m.waitTicks[ahead][i] - m.waitTicks[ahead][i - 1], FrameSync::kSpacing);
  }
}

// Two clocks that drift: one side runs a frame more every 200 ticks; the other side waits a
// frame now and then to keep with it, and neither ever falls more than two frames apart.
TEST(FrameSync, ClockDriftIsTakenUp) {
  Model m;
  m.latency = 6;
  m.frames[0] = {0};
  m.frames[1] = {0};
  int32_t widest = 0;
  for (int32_t t = 0; t < 2000; ++t) {
    for (int side = 0; side < 2; ++side) {
      m.sync[side].Local(m.lead(side, t));
      if (t >= m.latency) m.sync[side].Remote(m.lead(1 - side, t - m.latency));
    }
    for (int side = 0; side < 2; ++side) {
      const bool wait = m.sync[side].Wait(2 * m.latency);
      const int32_t extra = side == 0 && t % 200 == 199 ? 1 : 0;  // the fast clock
      m.frames[side].push_back(m.frames[side].back() + (wait ? 0 : 1) + extra);
    }
    widest = std::max(widest, std::abs(m.frames[0].back() - m.frames[1].back()));
  }
  EXPECT_LE(widest, 2);
  EXPECT_GE(m.sync[0].waits(), 8);
  EXPECT_LE(m.sync[1].waits(), 1);
}

}  // namespace
