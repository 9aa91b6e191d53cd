// PNG files through libpng's simplified interface, which reports errors without long jumps and
// writes no time stamp (the same pixels make the same bytes).
#include "platform/png_file.h"

#include <png.h>

namespace platform {

std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height,
                               std::optional<uint32_t> clear) {
  if (pixels == nullptr || width <= 0 || height <= 0) return {};
  const size_t channels = clear ? 4 : 3;
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> samples(count * channels);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* s = &samples[i * channels];
    s[0] = uint8_t(pixels[i] >> 16);
    s[1] = uint8_t(pixels[i] >> 8);
    s[2] = uint8_t(pixels[i]);
    if (clear) s[3] = (pixels[i] & 0xFFFFFFu) == (*clear & 0xFFFFFFu) ? 0 : 255;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = clear ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr) != 0) {
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr) != 0)
      bytes.resize(size);
    else
      bytes.clear();
  }
  png_image_free(&image);
  return bytes;
}

bool writePng(FILE* file, const uint32_t* pixels, int32_t width, int32_t height) {
  if (file == nullptr) return false;
  const std::vector<uint8_t> bytes = encodePng(pixels, width, height);
  if (bytes.empty()) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
         std::fflush(file) == 0 && std::ferror(file) == 0;
}

}  // namespace platform
