// Fuzz target: Key files: hexadecimal key codes, as the fighters and character select read them.
#include "input/key_files.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  int32_t keys[kKeyBindings] = {};
  const char* path = writeInput("player1.key", data, size);
  ReadKeyCodes(path, keys, kKeyBindings);
  ReadKeyCodes(path, keys, kSelectKeys);
  return 0;
}
