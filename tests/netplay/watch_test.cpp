// The spectator's pace behind the stream, and what it takes of the stream.
#include "netplay/watch.h"

#include <gtest/gtest.h>

TEST(WatchTest, TheSpectatorWaitsForItsBufferKeepsPaceAndCatchesUp) {
  struct Case {
    const char* what;
    uint32_t received, played;
    bool ended;
    int32_t steps;
  };
  constexpr uint32_t d = kWatchDelayFrames;
  const Case cases[] = {
      {"nothing yet", 0, 0, false, 0},
      {"filling the buffer", d - 1, 0, false, 0},
      {"the buffer full", d, 0, false, 1},
      {"within the slack", d + kWatchSlackFrames, 0, false, 1},
      {"just past the slack", d + kWatchSlackFrames + 1, 0, false, kWatchCatchUpSteps},
      {"far behind: at most the catch-up's steps", 5000, 10, false, kWatchCatchUpSteps},
      {"the host held: the buffer refills", 1000, 900, false, 0},
      {"ended: the rest one a refresh", 1000, 990, true, 1},
      {"ended far behind: caught up", 5000, 0, true, kWatchCatchUpSteps},
      {"ended and all played", 1000, 1000, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WatchSteps(c.received, c.played, c.ended, d), c.steps) << c.what;
}

namespace {

Message run(uint32_t first, uint32_t count, uint16_t keys) {
  Message m;
  m.kind = MessageKind::WatchInputs;
  m.firstFrame = first;
  for (uint32_t i = 0; i < count; ++i) m.frames.push_back({{{uint16_t(keys + i), 8, 0}, {}}});
  return m;
}

}  // namespace

// A lobby's stream starts over from frame 0 for each new watcher: the feed keeps one copy of
// every frame, in order, and takes nothing that would leave a gap or come before the start.
TEST(WatchTest, TheFeedKeepsEachFrameOnceInOrder) {
  WatchFeed feed;
  feed.Take(run(0, 10, 0));  // before the start
  EXPECT_TRUE(feed.frames.empty());
  Message start;
  start.kind = MessageKind::WatchStart;
  start.round = 1;
  start.character = 4;
  feed.Take(start);
  ASSERT_TRUE(feed.started);
  feed.Take(run(0, 10, 0));
  feed.Take(run(20, 5, 20));  // a gap: not taken
  EXPECT_EQ(feed.frames.size(), 10u);
  start.character = 7;
  feed.Take(start);          // the same battle's start again: a stream starting over
  feed.Take(run(0, 15, 0));  // repeats the first ten, brings five more
  feed.Take(run(15, 10, 15));
  ASSERT_EQ(feed.frames.size(), 25u);
  for (uint32_t f = 0; f < 25; ++f) EXPECT_EQ(feed.frames[f].sides[0].keys, f) << f;
  EXPECT_EQ(feed.start.character, 4);
  EXPECT_FALSE(feed.ended);
  Message end;
  end.kind = MessageKind::WatchEnd;
  end.frame = 24;
  feed.Take(end);
  EXPECT_TRUE(feed.ended);
  EXPECT_EQ(feed.endFrames, 24u);
  feed.Take(run(25, 5, 25));  // after the end
  EXPECT_EQ(feed.frames.size(), 25u);
  EXPECT_EQ(feed.ignored, 3u);

  // Another battle's start ends the one watched.
  WatchFeed next;
  next.Take(start);
  start.round = 2;
  next.Take(start);
  EXPECT_TRUE(next.ended);
}

TEST(WatchTest, TheNamesLineIsInCapitals) {
  EXPECT_EQ(WatchNamesLine("Korrin", "taldo"), "KORRIN VS TALDO");
}
