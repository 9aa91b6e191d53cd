// Tests of the mix's peak limiter over stereo blocks as the mixer hands them over.
#include "platform/peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr size_t kBlock = 1024;  // frames the mixer mixes at a time
constexpr double kTau = 6.283185307179586;

// Stereo frames, interleaved, of a tone whose amplitude (in units of full scale, past 1 for a
// mix that saturated) may change from frame to frame; the right channel a little quieter.
template <typename Amplitude>
std::vector<int16_t> tone(size_t frames, double hertz, Amplitude amplitude) {
  std::vector<int16_t> s(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    const double v = std::sin(kTau * hertz * double(f) / kRate) * amplitude(f) * 32767.0;
    s[2 * f] = int16_t(std::clamp(std::lround(v), -32768L, 32767L));
    s[2 * f + 1] = int16_t(std::clamp(std::lround(v * 0.8), -32768L, 32767L));
  }
  return s;
}

std::vector<int16_t> limited(std::vector<int16_t> samples, size_t block = kBlock) {
  PeakLimiter limiter(kRate, 2);
  for (size_t f = 0; f < samples.size() / 2; f += block)
    limiter.process(samples.data() + 2 * f, std::min(block, samples.size() / 2 - f));
  return samples;
}

int peakOf(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

TEST(PeakLimiterTest, AMixThatSaturatedComesOutUnderFullScaleInItsShape) {
  // A tone mixed 6 dB past full scale: flat tops at the rails for a third of each cycle.
  const std::vector<int16_t> in = tone(kRate, 220, [](size_t) { return 2.0; });
  const std::vector<int16_t> out = limited(in);
  EXPECT_LE(peakOf(out, 0, kRate), PeakLimiter::kThreshold);
  // Turned down, not cut: every sample keeps its sign and its place among its neighbours, the
  // channels keep their balance, and once the attack is over the level holds at the threshold.
  double lowest = 1, highest = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_GE(int(out[i]) * int(in[i]), 0) << i;
    ASSERT_LE(std::abs(int(out[i])), std::abs(int(in[i]))) << i;
    if (i >= 2 * kBlock && std::abs(in[i]) > 10000) {
      const double g = double(out[i]) / in[i];
      lowest = std::min(lowest, g);
      highest = std::max(highest, g);
    }
  }
  EXPECT_NEAR(lowest, double(PeakLimiter::kThreshold) / 32767, 0.002);
  EXPECT_LT(highest - lowest, 0.002);
  EXPECT_GE(peakOf(out, kBlock, kRate), PeakLimiter::kThreshold - 1);
}

TEST(PeakLimiterTest, QuietMixesComeOutBitForBit) {
  struct Case {
    const char* what;
    std::vector<int16_t> in;
  };
  std::vector<int16_t> atThreshold(2 * kBlock, int16_t(-PeakLimiter::kThreshold));
  std::vector<int16_t> noise(2 * kRate);
  unsigned seed = 1;
  for (int16_t& s : noise) {
    seed = seed * 1103515245u + 12345u;
    s = int16_t(int((seed >> 16) % 50001) - 25000);
  }
  const Case cases[] = {
      {"a kit wave's peak (89 % of full scale)", tone(kRate / 2, 440, [](size_t) { return 0.89; })},
      {"noise up to 76 % of full scale", noise},
      {"the threshold itself", atThreshold},
      {"silence", std::vector<int16_t>(2 * kBlock, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(limited(c.in), c.in) << c.what;
}

// A quiet tone, a burst past full scale for 100 ms, then the quiet tone again: the burst comes
// out under full scale from its first sample, the gain falls ahead of it within the attack, and
// after it the tone comes back whole within a second, rising all the way.
TEST(PeakLimiterTest, ABurstIsCaughtAtOnceAndLetGoSlowly) {
  constexpr size_t kAttack = size_t(PeakLimiter::kAttackSeconds * kRate) + 1;
  constexpr size_t kBurst = kRate / 10;
  struct Case {
    const char* what;
    size_t start;  // the burst's first frame
  };
  const Case cases[] = {
      {"a burst within a block", 5 * kBlock + 300},
      {"a burst opening a block", 5 * kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t start = c.start, end = start + kBurst;
    const std::vector<int16_t> in =
        tone(2 * kRate, 300, [&](size_t f) { return f >= start && f < end ? 1.5 : 0.25; });
    const std::vector<int16_t> out = limited(in);
    EXPECT_LE(peakOf(out, 0, 2 * kRate), PeakLimiter::kThreshold);
    EXPECT_GE(peakOf(out, start, end), PeakLimiter::kThreshold - 1);
    // Before the burst only the attack is touched, and only where it can look ahead.
    const size_t touched = start % kBlock == 0 ? start : start - kAttack;
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 2 * std::ptrdiff_t(touched), out.begin()));
    if (start % kBlock != 0) {
      EXPECT_FALSE(std::equal(in.begin() + 2 * std::ptrdiff_t(touched),
                              in.begin() + 2 * std::ptrdiff_t(start),
                              out.begin() + 2 * std::ptrdiff_t(touched)))
          << "the gain did not fall ahead of the burst";
    }
    // After it: still turned down 10 ms on (no snap back), whole again a second on.
    const size_t soon = end + kRate / 100, later = end + kRate;
    EXPECT_LT(peakOf(out, soon, soon + kRate / 100), peakOf(in, soon, soon + kRate / 100) - 100);
    EXPECT_TRUE(std::equal(in.begin() + 2 * std::ptrdiff_t(later), in.end(),
                           out.begin() + 2 * std::ptrdiff_t(later)));
    // The gain on the way back, cycle by cycle, only rises.
    double previous = 0;
    for (size_t f = end; f < later; f += 147) {
      const double g = double(peakOf(out, f, f + 147)) / peakOf(in, f, f + 147);
      EXPECT_GE(g, previous - 0.002) << f;
      previous = g;
    }
  }
}

}  // namespace
}  // namespace platform
