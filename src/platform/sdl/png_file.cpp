// PNG files through libpng's simplified interface, which reports errors without long jumps.
#include "platform/sdl/png_file.h"

#include <png.h>

#include <vector>

namespace platform {

// Packs each pixel into three bytes, red first, and has libpng write them to the open file.
// 0x00112233 becomes 11 22 33 in hex, and the top byte is dropped.
bool writePng(FILE* file, const uint32_t* pixels, int32_t width, int32_t height) {
  if (file == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    rgb[i * 3] = uint8_t(pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  // Output is buffered, so a full disk may show only when flushed; without this a cut-off file
  // could pass as written.
  return written && std::fflush(file) == 0 && std::ferror(file) == 0;
}

}  // namespace platform
