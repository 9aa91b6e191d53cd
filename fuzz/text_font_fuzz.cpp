// Fuzz target: text font lists: the key line and the character and picture of each line.
#include "fuzz_support.h"
#include "graphics/text_font.h"

using fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::prepare();
  static TextFont font;
  Get_TextFont(font, writeInput("input.lst", data, size));
  Free_TextFont(font);
  return 0;
}
