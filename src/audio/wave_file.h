// Reading a RIFF wave file into its format and PCM bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"

struct WaveData {
  platform::WaveFormat format;
  std::vector<uint8_t> pcm;
};

// DSLoadWave: reads the wave at path (Windows-style) into out. Gives none when read, or the
// reason it was refused, as the loader logs it ("Wave file is not PCM format.", ...).
// Never allocates more than the file holds.
const char* readWaveFile(const char* path, WaveData& out);
