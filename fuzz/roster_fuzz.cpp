// Fuzz target: The character list and the identity files it names.
#include "content/roster.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  writeInput("clist.cfg", data, size);
  ReadRoster();
  return 0;
}
