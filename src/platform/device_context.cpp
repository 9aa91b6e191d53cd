// Drawing contexts over surfaces: single pixels and bitmap copies, converting colours to RGB565.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/surface.h"

namespace platform {

uint32_t DeviceContext::GetPixel(int32_t x, int32_t y) const {
  const Surface& s = surface_;
  if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return CLR_INVALID;
  return rgb565ToColorref(s.row(y)[x]);
}

uint32_t DeviceContext::SetPixel(int32_t x, int32_t y, uint32_t colorref) {
  if (x < 0 || y < 0 || x >= surface_.width() || y >= surface_.height()) return CLR_INVALID;
  const uint16_t stored = rgbTo565(colorref);
  surface_.row(y)[x] = stored;
  return rgb565ToColorref(stored);
}

bool DeviceContext::BitBlt(int32_t dx, int32_t dy, int32_t w, int32_t h, const Bitmap& src,
                           int32_t sx, int32_t sy) {
  if (w < 0 || h < 0 || src.width < 0 || src.height < 0) return false;
  if (src.pixels.size() < size_t(src.width) * size_t(src.height)) return false;
  // Clip in 64 bits so that no corner can overflow, first against the bitmap, then the surface.
  int64_t x0 = 0, y0 = 0, x1 = w, y1 = h;  // offsets into the block
  x0 = std::max<int64_t>(x0, -int64_t(sx));
  y0 = std::max<int64_t>(y0, -int64_t(sy));
  x1 = std::min<int64_t>(x1, int64_t(src.width) - sx);
  y1 = std::min<int64_t>(y1, int64_t(src.height) - sy);
  x0 = std::max<int64_t>(x0, -int64_t(dx));
  y0 = std::max<int64_t>(y0, -int64_t(dy));
  x1 = std::min<int64_t>(x1, int64_t(surface_.width()) - dx);
  y1 = std::min<int64_t>(y1, int64_t(surface_.height()) - dy);
  if (x0 >= x1 || y0 >= y1) return true;  // nothing of the block is on both
  for (int64_t j = y0; j < y1; ++j) {
    uint16_t* to = surface_.row(int32_t(dy + j)) + (dx + x0);
    const uint32_t* from = src.pixels.data() + size_t(sy + j) * size_t(src.width) + size_t(sx + x0);
    for (int64_t i = 0; i < x1 - x0; ++i) to[i] = rgbTo565(from[i]);
  }
  return true;
}

}  // namespace platform
