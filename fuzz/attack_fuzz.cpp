// Fuzz target: Attack files: specials, big ki attacks and Meteo combos.
#include "content/attacks.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static AttackTable table;
  Get_Atk(table, writeInput("input.atk", data, size));
  return 0;
}
