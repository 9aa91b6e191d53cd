// A peak limiter for the mix the speakers get: interleaved 16-bit frames, one gain for all the
// channels of a frame so the stereo picture stays where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class PeakLimiter {
 public:
  // The loudest a sample comes out: -0.5 dBFS, above the 89 % of full scale that a kit wave
  // peaks at, so one sound alone is never touched.
  static constexpr int kThreshold = 30934;
  // How long the gain takes to come down ahead of a peak seen in the same block, and to come
  // most of the way back (63 %) once the peaks are over.
  static constexpr double kAttackSeconds = 0.0015;
  static constexpr double kReleaseSeconds = 0.08;

  PeakLimiter(int sampleRate, int channels);

  // Turns down the frames of a block in place where they would pass kThreshold: the gain
  // ramps down over the attack before a peak, back up over the release after it. While the
  // gain is whole (no peak lately) samples come out bit for bit as they went in. A peak at the
  // very start of a block meets a gain that could not look ahead: it drops at once there.
  void process(int16_t* samples, size_t frames);

  int channels() const { return channels_; }
  // The gain the last frame was given (1 when untouched).
  double gain() const { return gain_; }

 private:
  int channels_;
  double attackStep_;   // the most the gain rises a frame, read backwards from a peak
  double releaseRate_;  // the share of the way back to 1 the gain goes a frame
  double gain_ = 1.0;
  std::vector<double> ceiling_;  // per frame of the block: the highest gain it may have
};

}  // namespace platform
