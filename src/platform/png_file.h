// Writing pictures as PNG files (libpng): the game's screenshots and the kit's icons.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace platform {

// Width by height pixels, 0xRRGGBB each, rows one after another, as the bytes of a compressed
// 8-bit PNG: RGB, or RGBA when clear is given, pixels of that colour fully transparent and the
// others opaque. Empty when the size is not positive or libpng refused.
std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height,
                               std::optional<uint32_t> clear = std::nullopt);

// Called when a screenshot is taken: the pixels written to file as an 8-bit RGB PNG. False when
// libpng refused or writing failed; the caller closes the file either way.
bool writePng(FILE* file, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace platform
