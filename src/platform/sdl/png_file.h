// Writing pictures as PNG files (libpng), for screenshots.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Called when a screenshot is taken: width by height pixels, 0xRRGGBB each, rows one after
// another, written to file as an 8-bit RGB PNG. False when libpng refused or writing failed;
// the caller closes the file either way.
bool writePng(FILE* file, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace platform
