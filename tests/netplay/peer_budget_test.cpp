// The peer's budget of messages: a burst, then as many a second as the rate, never more, and a
// long silence earns no more than one burst.
#include "netplay/peer_budget.h"

#include <gtest/gtest.h>

TEST(PeerBudget, ABurstThenTheRateAndNoMore) {
  PeerBudget budget;
  uint32_t taken = 0;
  for (uint32_t i = 0; i < PeerBudget::kBurst + 50; ++i) taken += budget.Take(1000) ? 1 : 0;
  EXPECT_EQ(taken, PeerBudget::kBurst);
  // A second of a flood, a message every 10 µs in steps of a millisecond: the rate's worth.
  taken = 0;
  for (uint32_t ms = 1; ms <= 1000; ++ms)
    for (int i = 0; i < 100; ++i) taken += budget.Take(1000 + ms) ? 1 : 0;
  EXPECT_EQ(taken, PeerBudget::kPerSecond);
  // An hour of silence, then a flood: one burst.
  taken = 0;
  for (uint32_t i = 0; i < 3 * PeerBudget::kBurst; ++i)
    taken += budget.Take(2000 + 3600000) ? 1 : 0;
  EXPECT_EQ(taken, PeerBudget::kBurst);
}
