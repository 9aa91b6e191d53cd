// Sound synthesis output: mono 16-bit PCM samples and the RIFF wave encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

constexpr int kSampleRate = 44100;
constexpr double kPeak = 0.89;  // the loudest sample, as a part of full scale

// Samples in -1..1; values outside are clipped.
using Samples = std::vector<double>;

// Encodes samples as a RIFF WAVE file: format tag 1, one channel, 16 bits, kSampleRate. A sound
// louder than kPeak is turned down to it as a whole, and then the whole sound is put at level
// (1 or less) of that.
std::vector<uint8_t> encodeWave(const Samples& samples, double level = 1.0);

}  // namespace kit
