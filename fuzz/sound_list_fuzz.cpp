// Fuzz target: Sound lists: wave names and the frames they sound at.
#include "audio/sound_list.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static SoundList list;
  Get_SFX(list, writeInput("input.sfx", data, size));
  return 0;
}
