// Online battles paced as the window paces them (a frame each 14 ms of wall time on each end),
// both ends in this process over the real link on 127.0.0.1, each end's packets through the
// simulated network: full speed at ordinary one-way delays, and no frame held on show long.
// The margins leave room for a loaded two-core machine; the README has the figures measured.
#include <gtest/gtest.h>
#include <unistd.h>

#include "netplay/paced_pair.h"
#include "support/kit_data.h"

namespace {

class PacedMatchTest : public KitGameTest {};

uint16_t pacedPort(int salt) {
  return uint16_t(20000 + (getpid() * 17 + salt * 1013) % 40000);
}

TEST_F(PacedMatchTest, BothEndsKeepThePaceAtOrdinaryDelays) {
  struct Case {
    uint32_t oneWayMs, lossPercent, lateMs;
    double leastFps, longestMs;
  } cases[] = {
      {0, 0, 0, 68, 45},      // aim 71.4 frames a second, no frame over 14 ms
      {100, 5, 0, 66, 50},    // aim at least 70, no frame over 28 ms
      {100, 5, 100, 62, 98},  // the joiner begins as the pick reaches it: one stall at first
      {150, 5, 0, 60, 120},   // aim at least 65
  };
  int salt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oneWayMs << " ms one way, " << c.lossPercent << " %, "
                                    << c.lateMs << " ms late");
    NetConditions network;
    network.delayMs = c.oneWayMs;
    network.lossPercent = c.lossPercent;
    PacedRun run;
    for (int tries = 0; tries < 5 && !run.ok && run.sides[0].frames == 0; ++tries)
      run = PlayPacedPair(pacedPort(++salt), network, 2500, c.lateMs);
    ASSERT_TRUE(run.ok) << run.error;
    for (const PacedSide& side : run.sides) {
      EXPECT_GE(side.fps, c.leastFps);
      EXPECT_LE(side.longestMs, c.longestMs);
      EXPECT_GT(side.rollbacks, c.oneWayMs > 0 ? 5 : -1);  // the peers' guesses went wrong
    }
  }
}

}  // namespace
