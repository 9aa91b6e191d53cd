// Fuzz target: Identity files, in both their keyed and positional forms.
#include "content/roster.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static IdRecord record;
  Get_Id(record, writeInput("hero.id", data, size));
  return 0;
}
