// The mix's peak limiter.
#include "platform/peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Below this distance from 1 the gain counts as whole: it changes no sample by more than a unit.
constexpr double kWhole = 1.0 / 32768;

}  // namespace

PeakLimiter::PeakLimiter(int sampleRate, int channels)
    : channels_(std::max(1, channels)),
      attackStep_(1.0 / std::max(1.0, kAttackSeconds * sampleRate)),
      releaseRate_(1.0 - std::exp(-1.0 / std::max(1.0, kReleaseSeconds * sampleRate))) {}

void PeakLimiter::process(int16_t* samples, size_t frames) {
  const size_t width = size_t(channels_);
  // The gain each frame needs to stay under the threshold, lowered further ahead of a louder
  // frame so that the gain comes down over the attack rather than at the peak itself.
  ceiling_.resize(frames);
  double after = 1.0;
  bool loud = false;
  for (size_t f = frames; f-- > 0;) {
    int peak = 0;
    for (size_t c = 0; c < width; ++c) peak = std::max(peak, std::abs(int(samples[f * width + c])));
    const double need = peak > kThreshold ? double(kThreshold) / peak : 1.0;
    loud = loud || need < 1.0;
    after = std::min(need, after + attackStep_);
    ceiling_[f] = after;
  }
  if (!loud && gain_ == 1.0) return;
  for (size_t f = 0; f < frames; ++f) {
    double g = gain_ + (1.0 - gain_) * releaseRate_;
    if (1.0 - g < kWhole) g = 1.0;
    g = std::min(g, ceiling_[f]);
    gain_ = g;
    if (g == 1.0) continue;
    for (size_t c = 0; c < width; ++c) {
      int16_t& s = samples[f * width + c];
      // |s| * g is at most the threshold, and so is its rounding: no clamp needed.
      s = int16_t(std::lround(double(s) * g));
    }
  }
}

}  // namespace platform
