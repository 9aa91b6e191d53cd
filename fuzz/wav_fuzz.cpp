// Fuzz target: Wave files: RIFF chunks, the format and the PCM bytes.
#include "audio/wave_file.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  WaveData wave;
  readWaveFile(writeInput("input.wav", data, size), wave);
  return 0;
}
