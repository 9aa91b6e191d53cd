// Fuzz target: move names files, beside the attack files, for training's move list.
#include "content/move_names.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  MoveNames names;
  writeInput("input.names", data, size);
  ReadMoveNames("input.atk", names);
  return 0;
}
