// Sound synthesis for fighters: filtered noise for swishes and impacts, swept tones for ki,
// formant voices for shouts.
#include "fighter_sounds.h"

#include <algorithm>
#include <cmath>

#include "rng.h"
#include "voice.h"

namespace kit {
namespace {

constexpr double kTau = 6.283185307179586;

Samples make(double seconds) { return Samples(size_t(seconds * kSampleRate), 0.0); }
double envelope(double t, double attack, double decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// A swish: noise through a resonant band sweeping upward, loud in the middle.
Samples swing(Rng& rng, double pitch) {
  Samples s = make(0.22);
  double lp = 0, bp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate, x = t / 0.22;
    double f = 600 + 2400 * x + pitch * 2, q = 0.12;
    double g = 2 * std::sin(kTau / 2 * f / kSampleRate);
    double n = rng.signedUnit();
    lp += g * bp;
    bp += g * (n - lp - q * bp);
    s[i] = bp * 0.5 * std::sin(3.14159 * x);
  }
  return s;
}

// An impact: a falling low thump under a short crack of noise.
Samples impact(Rng& rng, double weight) {
  Samples s = make(0.3);
  double phase = 0, lp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double f = (160 - 110 * std::min(1.0, t / 0.12)) * weight;
    phase += f / kSampleRate;
    lp += 0.35 * (rng.signedUnit() - lp);
    s[i] = std::sin(kTau * phase) * envelope(t, 0.002, 0.08) * 0.9 + lp * envelope(t, 0.001, 0.025) * 1.4;
  }
  return s;
}

// A guard: bright inharmonic partials, like a block on a bracer.
Samples clank() {
  Samples s = make(0.35);
  const double partials[4] = {520, 1310, 2270, 3390};
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate, v = 0;
    for (int k = 0; k < 4; ++k) v += std::sin(kTau * partials[k] * t) * std::exp(-t * (8 + 6 * k)) / (1 + k);
    s[i] = v * 0.6 * envelope(t, 0.001, 1.0);
  }
  return s;
}

// A ki shot: a square-ish tone sweeping up fast, with a tail of vibrato.
Samples zap(double pitch, double seconds, double rise) {
  Samples s = make(seconds);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double f = pitch * 3 * (1 + rise * std::min(1.0, t / 0.08)) * (1 + 0.03 * std::sin(kTau * 30 * t));
    phase += f / kSampleRate;
    double v = std::tanh(3 * std::sin(kTau * phase)) * 0.5 + 0.3 * std::sin(kTau * phase * 0.5);
    s[i] = v * envelope(t, 0.005, seconds / 3) * 0.6;
  }
  return s;
}

// The ki charge: a low hum beating against its own fifth, swelling and falling.
Samples hum(double pitch, double seconds) {
  Samples s = make(seconds);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double v = std::sin(kTau * pitch * t) + 0.6 * std::sin(kTau * pitch * 1.503 * t) + 0.3 * std::sin(kTau * pitch * 2.01 * t);
    s[i] = v * 0.3 * std::sin(3.14159 * t / seconds) * (0.8 + 0.2 * std::sin(kTau * 7 * t));
  }
  return s;
}

// A blast: a roar of low noise with a bright start.
Samples roar(Rng& rng, double seconds) {
  Samples s = make(seconds);
  double lp = 0, lp2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double n = rng.signedUnit();
    lp += 0.08 * (n - lp);
    lp2 += 0.5 * (n - lp2);
    s[i] = (lp * 2.2 * envelope(t, 0.01, 0.1) + lp2 * 0.5 * envelope(t, 0.002, 0.06)) * 0.9;
  }
  return s;
}

Samples join(Samples a, const Samples& b, double gain) {
  if (b.size() > a.size()) a.resize(b.size(), 0.0);
  for (size_t i = 0; i < b.size(); ++i) a[i] += b[i] * gain;
  return a;
}

// A freezing move holds its opponent until its sounds end, so the sounds of those moves ("blast"
// and "rise") are shorter than their animations (0.32 and 0.30 s).
const char* const kNames[] = {"swing",  "hit",     "hit2",  "guard", "kishot",
                              "charge", "special", "blast", "ko",    "rise"};

}  // namespace

const char* const* fighterSoundNames(int& count) {
  count = int(sizeof(kNames) / sizeof(kNames[0]));
  return kNames;
}

Samples fighterSound(const std::string& name, double pitch) {
  Rng rng(uint32_t(pitch * 100) + uint32_t(name.size()) * 7919u + uint32_t(name[0]));
  if (name == "swing") return swing(rng, pitch);
  if (name == "hit") return join(impact(rng, 1.0), speakName("ug", pitch * 1.1), 0.5);
  if (name == "hit2") return join(impact(rng, 0.8), speakName("ah", pitch * 1.2), 0.5);
  if (name == "guard") return clank();
  if (name == "kishot") return zap(pitch, 0.35, 1.5);
  if (name == "charge") return hum(pitch * 0.8, 0.7);
  if (name == "rise") return join(hum(pitch * 0.8, 0.3), zap(pitch * 0.7, 0.25, 1.2), 0.3);
  if (name == "special") return join(swing(rng, pitch), speakName("hah", pitch * 1.3), 0.8);
  if (name == "blast") return join(roar(rng, 0.32), zap(pitch * 0.5, 0.3, 0.8), 0.5);
  if (name == "ko") return speakName("aaoo", pitch * 1.1);
  return make(0.05);
}

}  // namespace kit
