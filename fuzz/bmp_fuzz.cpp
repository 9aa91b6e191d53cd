// Fuzz target: BMP decoding, straight from memory.
#include "platform/gdi.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  platform::Bitmap bitmap;
  platform::decodeBmp(data, size, bitmap);
  return 0;
}
