// Fuzz target: Animation files: rows of frames ending in -1.
#include "content/animation.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static AnimationTable table;
  Get_Ani(table.animations, table.frames, writeInput("input.ani", data, size));
  return 0;
}
