// The composer: title, character-select and battle pieces as General MIDI files, each a loop
// of one to two minutes with melody, bass, harmony and drums.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "midi_writer.h"
#include "parts.h"
#include "rng.h"

namespace kit {
namespace {

constexpr uint32_t kBar = kTicksPerBeat * 4;
constexpr uint32_t kEighth = kTicksPerBeat / 2;
constexpr int kDrumChannel = 9;

enum class Groove { kCalm, kDrive, kShuffle, kPound };

struct Piece {
  const char* file;
  int bpm;
  int bars;        // a multiple of 8
  int root;        // MIDI key of the tonic, around the bass register
  bool minor;
  int progression[8];  // scale degree (0..6) of the chord of each bar in an 8-bar phrase
  int lead, bass, pad; // General MIDI programs
  Groove groove;
  uint32_t seed;
  // The piece's level against its channels' own volumes, and the drums' further down (dB, 0
  // or less): the drums' hits make a piece's peaks and little of its loudness.
  double trimDb, drumTrimDb;
};

// A channel volume (controller 7) turned down by a trim: General MIDI players attenuate by
// 40 log10(volume / 127) dB.
int channelVolume(int volume, double trimDb) {
  return int(std::lround(volume * std::pow(10.0, trimDb / 40)));
}

// Degrees map to semitones in the natural minor or major scale.
int scaleStep(const Piece& p, int degree) {
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  int d = degree - octave * 7;
  return (p.minor ? kMinor[d] : kMajor[d]) + 12 * octave;
}

// A two-bar motif of eighth-note slots: scale degrees relative to the chord, -99 a rest.
std::vector<int> makeMotif(Rng& rng, bool busy) {
  std::vector<int> m(16);
  int degree = rng.range(0, 4);
  for (int i = 0; i < 16; ++i) {
    bool strong = i % 4 == 0;
    if (!strong && rng.range(0, busy ? 5 : 2) == 0) {
      m[size_t(i)] = -99;
      continue;
    }
    if (strong) degree = 2 * rng.range(0, 2);  // chord tones on the beat
    else degree += rng.range(-2, 2);
    degree = std::max(-2, std::min(7, degree));
    m[size_t(i)] = degree;
  }
  m[15] = -99;  // breathe at the end of each motif
  return m;
}

std::vector<uint8_t> compose(const Piece& p) {
  Rng rng(p.seed);
  MidiTrack lead{"Lead", {}}, bass{"Bass", {}}, pad{"Harmony", {}}, drums{"Drums", {}};
  lead.program(0, 0, p.lead);
  lead.control(0, 0, 7, channelVolume(100, p.trimDb));
  lead.control(0, 0, 91, 50);
  bass.program(0, 1, p.bass);
  bass.control(0, 1, 7, channelVolume(110, p.trimDb));
  pad.program(0, 2, p.pad);
  pad.control(0, 2, 7, channelVolume(70, p.trimDb));
  pad.control(0, 2, 91, 70);
  drums.control(0, kDrumChannel, 7, channelVolume(105, p.trimDb + p.drumTrimDb));
  bool busy = p.groove != Groove::kCalm;
  // Two motifs make the A and B phrases; sections alternate A A B A, lifted an octave on
  // the repeat so the loop grows before it starts over.
  std::vector<int> motifs[2] = {makeMotif(rng, busy), makeMotif(rng, busy)};
  for (int bar = 0; bar < p.bars; ++bar) {
    uint32_t t0 = uint32_t(bar) * kBar;
    int phrase = (bar / 8) % 4;
    int degree = p.progression[bar % 8];
    int chordRoot = p.root + scaleStep(p, degree);
    // Harmony: the triad held for the bar, voiced an octave and a half above the bass.
    for (int k = 0; k < 3; ++k)
      pad.note(t0, kBar - 20, 2, p.root + 12 + scaleStep(p, degree + 2 * k), 64);
    // Bass: roots and fifths, in eighths when the groove drives.
    for (int beat = 0; beat < 8; ++beat) {
      if (!busy && beat % 2 == 1) continue;
      int key = chordRoot + ((beat % 4 == 3) ? 7 : 0) + ((beat % 2 == 1 && p.groove == Groove::kPound) ? 12 : 0);
      bass.note(t0 + uint32_t(beat) * kEighth, busy ? kEighth - 30 : kTicksPerBeat - 30, 1, key, beat % 2 == 0 ? 100 : 80);
    }
    // Melody: the phrase's motif over the bar's chord; the first phrase of each 32 bars
    // rests for four bars so the loop has an intro.
    if (!(phrase == 0 && bar % 32 < 4 && bar >= 32)) {
      const std::vector<int>& motif = motifs[phrase == 2 ? 1 : 0];
      int lift = (bar / 32) % 2 == 1 ? 12 : 0;
      for (int i = 0; i < 8; ++i) {
        int slot = (bar % 2) * 8 + i;
        int d = motif[size_t(slot)];
        if (d == -99) continue;
        uint32_t len = kEighth - 20;
        if (slot + 1 < 16 && motif[size_t(slot + 1)] == -99) len += kEighth;
        lead.note(t0 + uint32_t(i) * kEighth, len, 0, p.root + 24 + lift + scaleStep(p, degree + d), 90 + (i % 2 == 0 ? 15 : 0));
      }
    }
    // Drums.
    if (bar % 8 == 0) drums.note(t0, kEighth, kDrumChannel, 49, 110);
    for (int e = 0; e < 8; ++e) {
      uint32_t t = t0 + uint32_t(e) * kEighth;
      if (p.groove == Groove::kShuffle && e % 2 == 1) t += kEighth / 3;
      bool last = bar % 8 == 7 && e >= 4;
      switch (p.groove) {
        case Groove::kCalm:
          if (e == 0) drums.note(t, kEighth, kDrumChannel, 36, 80);
          if (e == 4) drums.note(t, kEighth, kDrumChannel, 37, 70);
          if (e % 2 == 0) drums.note(t, kEighth, kDrumChannel, 42, 50);
          break;
        case Groove::kDrive:
        case Groove::kShuffle:
          if (e == 0 || e == 3 || e == 5) drums.note(t, kEighth, kDrumChannel, 36, 105);
          if (e == 2 || e == 6) drums.note(t, kEighth, kDrumChannel, 38, 100);
          drums.note(t, kEighth, kDrumChannel, e == 7 ? 46 : 42, 70);
          break;
        case Groove::kPound:
          if (e % 2 == 0) drums.note(t, kEighth, kDrumChannel, 36, 110);
          if (e == 2 || e == 6) drums.note(t, kEighth, kDrumChannel, 40, 105);
          drums.note(t, kEighth, kDrumChannel, 42, 75);
          break;
      }
      if (last && busy) drums.note(t + kEighth / 2, kEighth / 2, kDrumChannel, e % 2 ? 45 : 47, 90);
    }
  }
  return encodeMidi(p.bpm, {lead, bass, pad, drums});
}

// Programs: 0 piano, 29 overdrive guitar, 30 distortion guitar, 33 finger bass, 38 synth
// bass, 48 strings, 49 slow strings, 56 trumpet, 61 brass, 73 flute, 80 square lead, 81 saw
// lead, 88 new-age pad, 89 warm pad. The battle pieces' trims put each one's peak near -6 dBFS
// as the game's MIDI player (FluidSynth with the TimGM6mb soundfont) plays it, so a fight's
// sounds have room on top; the title and select pieces play alone and keep their levels.
const Piece kPieces[] = {
    {"music/title.mid", 96, 40, 38, true, {0, 5, 2, 6, 0, 3, 4, 4}, 73, 33, 49, Groove::kCalm, 11, 0, 0},
    {"music/cselect.mid", 124, 48, 43, false, {0, 4, 5, 3, 0, 4, 3, 4}, 80, 38, 89, Groove::kDrive, 12, 0, 0},
    {"music/battle1.mid", 150, 56, 40, true, {0, 0, 5, 6, 0, 0, 3, 4}, 30, 33, 48, Groove::kDrive, 21, -6.5, -6},
    {"music/battle2.mid", 138, 56, 45, true, {0, 3, 6, 2, 5, 3, 4, 4}, 81, 38, 88, Groove::kPound, 22, -7, -6},
    {"music/battle3.mid", 132, 48, 41, false, {0, 3, 4, 0, 5, 3, 1, 4}, 56, 33, 61, Groove::kShuffle, 23, -4.5, -6},
    {"music/battle4.mid", 160, 64, 36, true, {0, 6, 5, 6, 0, 6, 5, 4}, 29, 38, 48, Groove::kPound, 24, -6.5, -6},
    {"music/battle5.mid", 118, 40, 42, true, {0, 2, 3, 4, 0, 2, 5, 4}, 80, 33, 89, Groove::kDrive, 25, -6, -6},
};

}  // namespace

bool makeMusic(Output& out) {
  bool ok = true;
  for (const Piece& p : kPieces) ok = out.bytes(p.file, compose(p)) && ok;
  return ok;
}

}  // namespace kit
