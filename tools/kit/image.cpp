// Drawing primitives and the 24-bit BMP encoder of the kit; its PNG files are the game's.
#include "image.h"

#include <algorithm>
#include <cmath>

#include "platform/png_file.h"

namespace kit {

// Holds the kit's colours as 0xRRGGBB numbers, paints shapes into a picture's pixel vector and
// turns finished pictures into file bytes. Colour arithmetic goes through mix and comes back
// through rgb, which clamps each channel to 0..255, so one channel cannot spill into the next.
// Shapes clip themselves to the picture, either in their loop bounds or pixel by pixel in
// Image::set, so callers may draw partly outside it.
uint32_t rgb(int r, int g, int b) {
  auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int s) {
    double va = double((a >> s) & 0xFF), vb = double((b >> s) & 0xFF);
    return int(std::lround(va + (vb - va) * t));
  };
  return rgb(ch(16), ch(8), ch(0));
}

// Factor 1 returns the colour unchanged, 1.25 moves it a quarter of the way to white, and 2 or
// more gives white; 0 or less gives black.
uint32_t shade(uint32_t c, double factor) {
  if (factor >= 1.0) return mix(c, kWhite, std::min(1.0, factor - 1.0));
  return mix(kBlack, c, std::max(0.0, factor));
}

void Image::fillRect(int x, int y, int w, int h, uint32_t c) {
  // Pixels are written here without the check in set, so these clipped bounds are what keep the
  // writes inside px; a zero or negative size draws nothing.
  for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(width, x + w); ++i) px[size_t(j) * width + i] = c;
}

void Image::frameRect(int x, int y, int w, int h, int t, uint32_t c) {
  fillRect(x, y, w, t, c);
  fillRect(x, y + h - t, w, t, c);
  fillRect(x, y, t, h, c);
  fillRect(x + w - t, y, t, h, c);
}

void Image::fillCircle(double cx, double cy, double r, uint32_t c) { fillEllipse(cx, cy, r, r, c); }

void Image::fillEllipse(double cx, double cy, double rx, double ry, uint32_t c) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
      // The pixel's centre is tested, not its corner: radius 1 around (1, 1) fills an even 2 by 2
      // block.
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) set(x, y, c);
    }
}

void Image::line(int x0, int y0, int x1, int y1, uint32_t c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the error from before either step, so one pass can move diagonally: (0, 0) to
    // (2, 1) paints (0, 0), (1, 1), (2, 1).
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Image::gradient(int y0, int y1, uint32_t top, uint32_t bottom) {
  for (int y = y0; y <= y1; ++y)
    fillRect(0, y, width, 1, mix(top, bottom, y1 == y0 ? 0.0 : double(y - y0) / (y1 - y0)));
}

void Image::blitKeyed(const Image& src, int x, int y, uint32_t key) {
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i)
      if (src.at(i, j) != key) set(x + i, y + j, src.at(i, j));
}

void Image::outline(uint32_t key, uint32_t c) {
  // Neighbours are read from the untouched copy; otherwise freshly painted pixels would count as
  // figure and the ring would spread across the picture. Repeated calls thicken it by one pixel
  // each.
  Image copy = *this;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (copy.at(x, y) != key) continue;
      bool edge = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        if (copy.inside(nx, ny) && copy.at(nx, ny) != key) edge = true;
      }
      if (edge) set(x, y, c);
    }
}

std::vector<uint8_t> encodeBmp(const Image& image) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16. The padding
  // stays zero from the vector's fill.
  int rowBytes = (image.width * 3 + 3) & ~3;
  uint32_t dataSize = uint32_t(rowBytes) * uint32_t(image.height);
  std::vector<uint8_t> b(54 + dataSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(image.width));
  put32(22, uint32_t(image.height));
  b[26] = 1;
  b[28] = 24;
  put32(34, dataSize);
  put32(38, 2835);  // 72 dots per inch, as most painting programs write
  put32(42, 2835);
  for (int y = 0; y < image.height; ++y) {
    // A positive height in the header means the bottom row is stored first, so picture row 0 goes
    // last; each pixel is stored blue, green, red.
    size_t row = 54 + size_t(image.height - 1 - y) * size_t(rowBytes);
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = image.at(x, y);
      b[row + x * 3 + 0] = uint8_t(c);
      b[row + x * 3 + 1] = uint8_t(c >> 8);
      b[row + x * 3 + 2] = uint8_t(c >> 16);
    }
  }
  return b;
}

std::vector<uint8_t> encodePng(const Image& image, uint32_t clear) {
  return platform::encodePng(image.px.data(), image.width, image.height, clear);
}

}  // namespace kit
