// Fuzz target: Font files: the transparent colour and the 26 letter pictures they name.
#include "graphics/font.h"
#include "fuzz_support.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static Font font;
  Get_Font(font, writeInput("input.fnt", data, size));
  Free_Font(font);
  return 0;
}
