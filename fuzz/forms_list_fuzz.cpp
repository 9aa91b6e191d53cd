// Fuzz target: Forms lists, read up to the highest form a fighter can reach.
#include "content/forms_list.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static FormsList list;
  const char* path = writeInput("input.frm", data, size);
  for (int32_t upTo = 0; upTo <= kMaxFormsListed; ++upTo) ReadFormsList(path, upTo, list);
  return 0;
}
