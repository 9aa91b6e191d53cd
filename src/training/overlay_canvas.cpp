// The overlay canvas and its font.
#include "training/overlay_canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/small_font.h"

// Locks a 16-bit surface for the object's lifetime and writes clipped pixels straight into its
// memory. Outlines, darkening and text all end in Pixel, so its bounds check covers them. When the
// lock fails or the format isn't 16 bits, pixels_ is cleared, which turns drawing off and keeps
// the destructor from unlocking again.
OverlayCanvas::OverlayCanvas(platform::Surface* surface) : surface_(surface) {
  if (surface_ == nullptr) return;
  if (surface_->Lock(&pixels_) != DD_OK || pixels_.rgbBitCount != 16) {
    if (pixels_.bits != nullptr) surface_->Unlock();
    pixels_ = {};
  }
}

OverlayCanvas::~OverlayCanvas() {
  if (pixels_.bits != nullptr) surface_->Unlock();
}

void OverlayCanvas::Pixel(int32_t x, int32_t y, uint16_t colour) {
  if (!ok() || x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return;
  // Rows lie pitch bytes apart, which may be more than width times 2.
  std::memcpy(pixels_.bits + size_t(y) * size_t(pixels_.pitch) + size_t(x) * 2, &colour, 2);
}

uint16_t OverlayCanvas::At(int32_t x, int32_t y) const {
  if (!ok() || x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return 0;
  uint16_t v = 0;
  std::memcpy(&v, pixels_.bits + size_t(y) * size_t(pixels_.pitch) + size_t(x) * 2, 2);
  return v;
}

void OverlayCanvas::Outline(const platform::Rect& r, uint16_t colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (int32_t x = r.left; x < r.right; ++x) {
    Pixel(x, r.top, colour);
    Pixel(x, r.bottom - 1, colour);
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    Pixel(r.left, y, colour);
    Pixel(r.right - 1, y, colour);
  }
}

void OverlayCanvas::Darken(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + w, pixels_.width), y1 = std::min(y + h, pixels_.height);
  // One shift halves all three colours, but red's and green's low bits slip into the next field.
  // The mask clears them: 0xFFFF becomes 0x7BEF.
  for (int32_t py = y0; py < y1; ++py)
    for (int32_t px = x0; px < x1; ++px) Pixel(px, py, uint16_t((At(px, py) >> 1) & 0x7BEF));
}

int32_t OverlayCanvas::Text(int32_t x, int32_t y, std::string_view text, uint16_t colour) {
  for (char c : text) {
    if (const char* rows = platform::smallGlyph(c); rows != nullptr) {
      // The glyph is read row by row: index 7 is column 1 of row 2.
      for (int32_t i = 0; i < 15 && rows[i] != '\0'; ++i)
        if (rows[i] == '#') Pixel(x + i % 3, y + i / 3, colour);
    }
    x += kGlyphAdvance;
  }
  return x;
}
