// Pictures in memory for the kit: 24-bit colour pixels, simple drawing and the BMP writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

// Colour helpers, 0xRRGGBB.
uint32_t rgb(int r, int g, int b);
uint32_t mix(uint32_t a, uint32_t b, double t);  // t 0 gives a, 1 gives b
uint32_t shade(uint32_t c, double factor);       // factor < 1 darkens, > 1 lightens

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;

  Image() = default;
  Image(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
  void set(int x, int y, uint32_t c) {
    if (inside(x, y)) px[size_t(y) * size_t(width) + size_t(x)] = c;
  }
  void fillRect(int x, int y, int w, int h, uint32_t c);
  void frameRect(int x, int y, int w, int h, int thickness, uint32_t c);
  void fillCircle(double cx, double cy, double r, uint32_t c);
  void fillEllipse(double cx, double cy, double rx, double ry, uint32_t c);
  void line(int x0, int y0, int x1, int y1, uint32_t c);
  // Vertical gradient from top colour to bottom colour over the rows y0..y1.
  void gradient(int y0, int y1, uint32_t top, uint32_t bottom);
  // Copies src at (x, y), leaving out pixels of colour key.
  void blitKeyed(const Image& src, int x, int y, uint32_t key);
  // Paints key pixels that touch a non-key pixel (a 1-pixel outline ring) in colour c.
  void outline(uint32_t key, uint32_t c);
};

// Encodes a picture as a 24-bit bottom-up Windows BMP file.
std::vector<uint8_t> encodeBmp(const Image& image);
// Encodes a picture as a compressed 8-bit RGBA PNG file, pixels of colour clear fully
// transparent.
std::vector<uint8_t> encodePng(const Image& image, uint32_t clear);

}  // namespace kit
