// Two rollback machines joined by a simulated network (latency, jitter, loss, repeats and
// reordering, all seeded), each sending every frame all of its inputs the other has not
// acknowledged, as online play does. For the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "netplay/rollback.h"

struct WireConditions {
  uint32_t roundTripMs = 0;
  uint32_t lossPercent = 0;
  uint32_t seed = 1;
};

struct WireRun {
  std::unique_ptr<Rollback> peers[2];
  int32_t ticks = 0;  // frames of time the run took
};

// Plays until both machines have run the battle to its end and confirmed every frame, or
// maxTicks pass. keys(side, n): the n-th key reading of a side.
WireRun PlayOverWire(const BattleState& start, const Rollback::Step& step, int32_t delay,
                     const WireConditions& conditions,
                     const std::function<SideInput(int32_t, uint32_t)>& keys, int32_t maxTicks);
