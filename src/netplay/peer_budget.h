// How many messages a peer may make this side handle: a bucket that fills at a fixed rate up to
// a burst, one message taken from it each. A peer that keeps to the protocol sends about a
// hundred a second in a battle paced as the window paces it, a few thousand in a headless battle
// run as fast as it goes, and once a match a burst of its content list's runs; what comes beyond
// is dropped by the caller, and counted.
#pragma once

#include <algorithm>
#include <cstdint>

struct PeerBudget {
  static constexpr uint32_t kPerSecond = 10000;
  static constexpr uint32_t kBurst = 10000;  // above the most runs a content list takes

  uint32_t tokens = kBurst;
  uint32_t lastMs = 0;
  bool started = false;

  // One message heard at nowMs: true when it is within the budget.
  bool Take(uint32_t nowMs) {
    if (!started) {
      started = true;
      lastMs = nowMs;
    }
    const uint32_t elapsed = nowMs - lastMs;
    const uint32_t earned =
        uint32_t(std::min<uint64_t>(uint64_t(elapsed) * kPerSecond / 1000, kBurst));
    if (earned > 0) {
      tokens = std::min(kBurst, tokens + earned);
      lastMs += uint32_t(uint64_t(earned) * 1000 / kPerSecond);
      if (tokens == kBurst) lastMs = nowMs;
    }
    if (tokens == 0) return false;
    --tokens;
    return true;
  }
};
