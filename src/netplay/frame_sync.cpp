// Frame advantage: the averages of both sides' leads, and the waits that make up half their
// difference.
#include "netplay/frame_sync.h"

#include <algorithm>

namespace {

double mean(const int32_t* samples, int32_t count, int32_t size) {
  const int32_t n = std::min(count, size);
  if (n == 0) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += samples[i];
  return double(sum) / double(n);
}

}  // namespace

void FrameSync::Local(int32_t advantage) {
  local_[localCount_ % kSamples] = advantage;
  ++localCount_;
}

void FrameSync::Remote(int32_t advantage) {
  if (firstRemoteTick_ < 0) firstRemoteTick_ = tick_;
  remote_[remoteCount_ % kSamples] = advantage;
  ++remoteCount_;
}

double FrameSync::Ahead(int32_t roundTripFrames) const {
  if (localCount_ == 0 || remoteCount_ == 0) return 0;
  const int32_t rtt = std::clamp(roundTripFrames, int32_t(0), kMaxRoundTrip);
  double ahead = (mean(local_, localCount_, kSamples) - mean(remote_, remoteCount_, kSamples)) / 2;
  // A wait takes this side's lead down by one at once, and the peer's up by one a round trip
  // later; the averages take kSamples frames to show each. What they do not show yet is counted
  // as made up already, so that one lead is never waited for twice.
  for (int32_t i = 0; i < std::min(waits_, kKeptWaits); ++i) {
    const int64_t age = tick_ - waitedAt_[i];
    const double localSeen = double(std::min<int64_t>(age, kSamples)) / kSamples;
    const double remoteSeen = double(std::clamp<int64_t>(age - rtt, 0, kSamples)) / kSamples;
    ahead -= 0.5 * (1 - localSeen) + 0.5 * (1 - remoteSeen);
  }
  return ahead;
}

bool FrameSync::Wait(int32_t roundTripFrames) {
  ++tick_;
  if (!settled_) {
    if (firstRemoteTick_ < 0 ||
        tick_ - firstRemoteTick_ < std::clamp(roundTripFrames, 1, kMaxRoundTrip))
      return false;
    settled_ = true;
    localCount_ = remoteCount_ = 0;
    return false;
  }
  if (localCount_ < kSamples || remoteCount_ < kSamples / 2) return false;
  if (waits_ > 0 && tick_ - waitedAt_[(waits_ - 1) % kKeptWaits] < kSpacing) return false;
  if (Ahead(roundTripFrames) < 1.0) return false;
  waitedAt_[waits_ % kKeptWaits] = tick_;
  ++waits_;
  return true;
}
