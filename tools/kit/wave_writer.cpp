// The RIFF wave encoder of the kit.
#include "wave_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kit {

std::vector<uint8_t> encodeWave(const Samples& samples, double level) {
  std::vector<uint8_t> w;
  auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  auto put16 = [&](uint32_t v) {
    w.push_back(uint8_t(v));
    w.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  tag("RIFF");
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kSampleRate);
  put32(kSampleRate * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(dataBytes);
  // A sound louder than its headroom is turned down as a whole rather than clipped.
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  const double gain = (peak > kPeak ? kPeak / peak : 1.0) * std::min(level, 1.0);
  for (double s : samples) {
    long v = std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767.0);
    put16(uint32_t(uint16_t(int16_t(v))));
  }
  return w;
}

}  // namespace kit
