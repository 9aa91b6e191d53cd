// Sound synthesis for fighters: filtered noise for swishes, thumps under noise for blows, swept
// tones for ki, formant voices for shouts.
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

// A blow landing on a body, in three layers with a fast attack and their own decays: a low
// tone falling in pitch (the thump), a muffled slap of low-passed noise and a short crack of
// bright noise. weight lowers the thump and lengthens the slap.
Samples bodyBlow(Rng& rng, double weight, double seconds) {
  Samples s = make(seconds);
  double phase = 0, slap = 0, dull = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double f = (70 + 90 * std::exp(-t / 0.03)) / weight;
    phase += f / kSampleRate;
    double thump = std::tanh(1.8 * std::sin(kTau * phase)) * envelope(t, 0.003, 0.055 * weight);
    double n = rng.signedUnit();
    slap += 0.12 * (n - slap);  // below about 900 Hz
    dull += 0.45 * (n - dull);
    double crack = n - dull;  // above about 3 kHz
    s[i] = thump * 0.75 + slap * 2.2 * envelope(t, 0.002, 0.03 * weight) +
           crack * 0.5 * envelope(t, 0.0005, 0.008);
  }
  return s;
}

// A guarded blow: the dull knock of a forearm taking it and bright inharmonic partials, like
// a block on a bracer.
Samples clank(Rng& rng) {
  Samples s = make(0.35);
  const double partials[4] = {520, 1310, 2270, 3390};
  double phase = 0, knock = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate, v = 0;
    for (int k = 0; k < 4; ++k)
      v += std::sin(kTau * partials[k] * t) * std::exp(-t * (14 + 8 * k)) / (1 + k);
    phase += (95 + 60 * std::exp(-t / 0.02)) / kSampleRate;
    knock += 0.2 * (rng.signedUnit() - knock);
    s[i] = v * 0.35 * envelope(t, 0.001, 1.0) +
           std::sin(kTau * phase) * 0.6 * envelope(t, 0.002, 0.04) +
           knock * 1.2 * envelope(t, 0.001, 0.018);
  }
  return s;
}

// The fighter's grunt under a blow: a moment late and fading with the blow.
Samples grunt(Samples blow, const Samples& voice, double gain, double delay, double fade) {
  const size_t late = size_t(delay * kSampleRate);
  for (size_t i = late; i < blow.size() && i - late < voice.size(); ++i)
    blow[i] += voice[i - late] * gain * std::exp(-double(i - late) / kSampleRate / fade);
  return blow;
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

constexpr double kKnockOutSilenceSeconds = 7.5;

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
  // Higher voices hit a little lighter.
  const double build = 1.05 - 0.1 * std::clamp((pitch - 95) / 80, 0.0, 1.0);
  if (name == "hit")
    return grunt(bodyBlow(rng, 1.15 * build, 0.3), speakName("ug", pitch * 1.1), 0.3, 0.02, 0.05);
  if (name == "hit2")
    return grunt(bodyBlow(rng, 0.9 * build, 0.28), speakName("ah", pitch * 1.2), 0.3, 0.015, 0.05);
  if (name == "guard") return clank(rng);
  if (name == "kishot") return zap(pitch, 0.35, 1.5);
  if (name == "charge") return hum(pitch * 0.8, 0.7);
  if (name == "rise") return join(hum(pitch * 0.8, 0.3), zap(pitch * 0.7, 0.25, 1.2), 0.3);
  if (name == "special") return join(swing(rng, pitch), speakName("hah", pitch * 1.3), 0.8);
  if (name == "blast") return join(roar(rng, 0.32), zap(pitch * 0.5, 0.3, 0.8), 0.5);
  if (name == "ko") {
    // The knock-out row starts again for as long as the fighter lies there, and a cue starts
    // its sound again once the sound has ended: the cry carries a silence past the winner's
    // 500 frames (7 s), so it is heard once a knock-out.
    Samples cry = speakName("aaoo", pitch * 1.1);
    cry.resize(cry.size() + size_t(kSampleRate * kKnockOutSilenceSeconds), 0.0);
    return cry;
  }
  return make(0.05);
}

}  // namespace kit
