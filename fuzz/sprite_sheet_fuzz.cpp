// Fuzz target: Sprite sheets; the pictures they name are decoded into the image cache.
#include "content/image_cache.h"
#include "content/sprite_sheet.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static SpriteSheet sheet;
  Get_Dat(sheet, writeInput("input.dat", data, size));
  ClearImageCache();
  return 0;
}
