// Device-independent bitmaps loaded from BMP files, and drawing contexts over surfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Surface;

// A decoded picture: top-down rows of 0x00BBGGRR colours (the COLORREF layout).
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Largest picture a BMP file may describe: larger ones are refused before any allocation.
constexpr int32_t kMaxBitmapSide = 16384;
constexpr size_t kMaxBitmapPixels = size_t(1) << 26;

// Decodes a Windows BMP file held in memory (every header version, 1 to 32 bits, bit fields,
// RLE4 and RLE8, top-down). Refuses a damaged file with false; never reads outside data.
bool decodeBmp(const uint8_t* data, size_t size, Bitmap& out);

// Loads a BMP file (Windows-style path) as a bitmap; none when missing or undecodable.
std::unique_ptr<Bitmap> loadBitmapFile(const char* path);

// A drawing context over a surface's pixels, handed out by Surface::GetDC.
class DeviceContext {
 public:
  explicit DeviceContext(Surface& surface) : surface_(surface) {}
  // The colour of a pixel as a COLORREF; CLR_INVALID outside the surface.
  uint32_t GetPixel(int32_t x, int32_t y) const;
  // Sets a pixel to the nearest colour the surface holds and returns that colour.
  uint32_t SetPixel(int32_t x, int32_t y, uint32_t colorref);
  // Copies a w by h block of a bitmap to (dx, dy), clipped to both, converting each colour.
  bool BitBlt(int32_t dx, int32_t dy, int32_t w, int32_t h, const Bitmap& src, int32_t sx,
              int32_t sy);

 private:
  Surface& surface_;
};

constexpr uint32_t CLR_INVALID = 0xFFFFFFFF;

}  // namespace platform
