// Fuzz target: VTL files: always flying, Meteo rule and the forms list.
#include "fighter/fighter_content.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static FighterContent fighter;
  Get_VTL(fighter, writeInput("input.vtl", data, size));
  return 0;
}
