// Formant speech: a glottal pulse train through resonators tuned per vowel, noise for
// consonants.
#include "voice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "rng.h"

namespace kit {
namespace {

// A two-pole resonator at a centre frequency and bandwidth, normalised to unit peak gain.
struct Resonator {
  double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
  void tune(double freq, double bandwidth) {
    double r = std::exp(-std::numbers::pi * bandwidth / kSampleRate);
    a1 = 2 * r * std::cos(2 * std::numbers::pi * freq / kSampleRate);
    a2 = -r * r;
    gain = 1 - r;
  }
  double step(double x) {
    double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Sound {
  double f1, f2, f3;  // formants; 0 for an unvoiced consonant
  double length;      // seconds
  double noise;       // share of noise in the source
};

Sound soundOf(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'a': return {750, 1200, 2500, 0.16, 0};
    case 'e': return {500, 1800, 2600, 0.14, 0};
    case 'i': return {320, 2300, 3000, 0.13, 0};
    case 'o': return {500, 850, 2500, 0.16, 0};
    case 'u': return {350, 700, 2400, 0.14, 0};
    case 'y': return {300, 2100, 2900, 0.10, 0};
    case 'r': return {450, 1300, 1700, 0.07, 0.1};
    case 'l': return {380, 1000, 2600, 0.07, 0};
    case 'm': case 'n': return {280, 1100, 2500, 0.07, 0};
    case 'v': case 'z': return {300, 1500, 2600, 0.07, 0.5};
    case 's': case 'f': case 'h': case 'x': return {0, 0, 0, 0.09, 1};
    default: return {0, 0, 0, 0.05, 1};  // stops: a short burst
  }
}

}  // namespace

Samples speakName(const std::string& name, double pitch) {
  Samples out;
  Rng rng(uint32_t(name.size()) * 131u + uint32_t(pitch));
  Resonator r1, r2, r3;
  double phase = 0;
  double total = 0;
  for (char c : name) total += soundOf(c).length;
  double elapsed = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    Sound s = soundOf(name[i]);
    bool voiced = s.f1 > 0;
    if (voiced) {
      r1.tune(s.f1, 90);
      r2.tune(s.f2, 110);
      r3.tune(s.f3, 170);
    } else {
      r1.tune(2500, 900);
      r2.tune(4500, 1500);
      r3.tune(6000, 2000);
    }
    // The first syllable is stressed: a little longer and louder.
    double length = s.length * (i < 2 ? 1.4 : 1.0);
    int n = int(length * kSampleRate);
    for (int k = 0; k < n; ++k) {
      double t = (elapsed + double(k) / kSampleRate) / total;
      double f0 = pitch * (1.25 - 0.45 * t);  // an announcer's falling call
      phase += f0 / kSampleRate;
      double pulse = 0;
      if (phase >= 1) {
        phase -= 1;
        pulse = 1;
      }
      double source = (1 - s.noise) * pulse * 6 + s.noise * rng.signedUnit() * 0.6;
      double v = r1.step(source) * 1.0 + r2.step(source) * 0.6 + r3.step(source) * 0.3;
      double env = std::min(1.0, std::min(k, n - k) / (0.012 * kSampleRate));
      out.push_back(v * env * (i < 2 ? 1.0 : 0.8));
    }
    elapsed += length;
  }
  // Normalise to a firm level and add a short tail of silence.
  double peak = 1e-9;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  for (double& v : out) v *= 0.8 / peak;
  out.resize(out.size() + kSampleRate / 10, 0.0);
  return out;
}

}  // namespace kit
