// Scaling a 16-bit frame into 32-bit picture rows by hand: for the window's own surface where
// rendering is software, and for screenshots at the window's size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_geometry.h"
#include "platform/surface.h"

namespace platform {

class PictureScaler {
 public:
  // Called before drawing: the picture's layout for a frame of frameWidth by frameHeight; the
  // taps are worked out again only when something changed.
  void setLayout(const PictureLayout& layout, int32_t frameWidth, int32_t frameHeight,
                 Scaling scaling);
  // Called when the frame's pixels changed: rows scaled across before are scaled again.
  void newFrame() { cachedRows_[0] = cachedRows_[1] = -1; }

  const std::vector<Tap>& rowTaps() const { return rows_; }

  // Draws picture row y (0 to the layout's height) into out, the layout's width of pixels, from
  // frame (frameWidth pixels a row), each frame pixel as colours gives it. blend says whether
  // the colours are four 8-bit channels that mix byte by byte; without, the nearer tap wins.
  void drawRow(int32_t y, const uint16_t* frame, const uint32_t* colours, bool blend,
               uint32_t* out);

 private:
  const uint32_t* across(int32_t frameRow, const uint16_t* frame, const uint32_t* colours,
                         bool blend);

  PictureLayout layout_;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
  Scaling scaling_ = Scaling::Smooth;
  std::vector<Tap> rows_;
  std::vector<Tap> columns_;
  // The last two frame rows scaled across, kept for the picture rows that mix them.
  int32_t cachedRows_[2] = {-1, -1};
  std::vector<uint32_t> cached_[2];
  bool cachedBlend_ = true;  // whether the kept rows were mixed
  int next_ = 0;
};

// A 16-bit pixel as 0xRRGGBB, widened as the game's colours are.
constexpr uint32_t rgb565ToRgb(uint16_t p) {
  const uint32_t colorref = rgb565ToColorref(p);
  return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// Mixes two pixels of four 8-bit channels, b's share in 256ths.
inline uint32_t mixPixels(uint32_t a, uint32_t b, uint32_t share) {
  const uint32_t keep = 256 - share;
  const uint32_t evenBytes = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * share) >> 8;
  const uint32_t oddBytes = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * share) >> 8;
  return (evenBytes & 0x00FF00FFu) | (oddBytes & 0x00FF00FFu) << 8;
}

}  // namespace platform
