// Drawing over a finished frame in the 16-bit back buffer: outlines, darkened panels and a small
// built-in font of 3 by 5 pixel letters (capitals, digits, a few signs and eight arrows), all
// clipped to the surface. Training's tools draw with it after the fight is drawn.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/result_codes.h"
#include "platform/small_font.h"
#include "platform/surface.h"

constexpr uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The font's arrows and spacing, as training's tools name them.
using platform::ArrowGlyph;
using platform::kArrowDown;
using platform::kArrowDownLeft;
using platform::kArrowDownRight;
using platform::kArrowLeft;
using platform::kArrowRight;
using platform::kArrowUp;
using platform::kArrowUpLeft;
using platform::kArrowUpRight;
using platform::kGlyphAdvance;
using platform::kTextLine;

class OverlayCanvas {
 public:
  // Locks the surface for the canvas's life; ok() is false when it could not be locked (then
  // every drawing does nothing).
  explicit OverlayCanvas(platform::Surface* surface);
  ~OverlayCanvas();
  OverlayCanvas(const OverlayCanvas&) = delete;
  OverlayCanvas& operator=(const OverlayCanvas&) = delete;

  bool ok() const { return pixels_.bits != nullptr; }
  int32_t width() const { return pixels_.width; }
  int32_t height() const { return pixels_.height; }

  void Pixel(int32_t x, int32_t y, uint16_t colour);
  uint16_t At(int32_t x, int32_t y) const;  // 0 outside
  // A one-pixel outline of the rectangle (right and bottom exclusive).
  void Outline(const platform::Rect& r, uint16_t colour);
  // Halves the brightness of the area, so text over it reads on any background.
  void Darken(int32_t x, int32_t y, int32_t w, int32_t h);
  // A line of text from (x, y), its top left; gives the x after its last letter. Letters the
  // font lacks are drawn as blanks.
  int32_t Text(int32_t x, int32_t y, std::string_view text, uint16_t colour);

  static int32_t TextWidth(std::string_view text) { return int32_t(text.size()) * kGlyphAdvance; }

 private:
  platform::Surface* surface_;
  platform::LockedPixels pixels_;
};
