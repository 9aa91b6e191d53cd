// Off-screen and screen surfaces: 16-bit RGB565 pixel memory with the copies the game draws with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/result_codes.h"

namespace platform {

// A rectangle with exclusive right and bottom edges.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Flags of the copies, with the values callers pass.
constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x0;
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr uint32_t DDBLTFAST_WAIT = 0x10;
constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_DDFX = 0x800;
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;
constexpr uint32_t DDBLTFX_MIRRORLEFTRIGHT = 2;
constexpr uint32_t DDBLTFX_MIRRORUPDOWN = 4;
constexpr uint32_t DDCKEY_SRCBLT = 8;
constexpr uint32_t DDFLIP_WAIT = 1;

// Surface capabilities recorded at creation.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;

// ReleaseDC on a surface whose drawing context is not open.

// Effects of a Blt: the mirroring bits and the fill colour (a native pixel value).
struct BltFx {
  uint32_t size = 100;
  uint32_t ddfx = 0;
  uint32_t fillColor = 0;
};

struct ColorKey {
  uint32_t low = 0;
  uint32_t high = 0;
};

// What a lock hands out: the pixel memory and its layout.
struct LockedPixels {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;  // bytes per row, at least width * 2
  int32_t width = 0;
  int32_t height = 0;
  uint32_t rgbBitCount = 16;
};

class DeviceContext;
class DrawDevice;

// Reference-counted like the display objects it stands for: Release at zero frees it.
class Surface {
 public:
  // Makes a surface of width by height pixels; pitch 0 picks the natural aligned pitch.
  // Fails (none) when the size is 0 or the memory would be unreasonable.
  static Surface* create(uint32_t width, uint32_t height, uint32_t caps, int32_t pitch = 0);
  // The display device's primary surface: a front surface (DDSCAPS_PRIMARYSURFACE, FLIP,
  // COMPLEX) holding one reference on its attached back buffer (DDSCAPS_BACKBUFFER); none when
  // either cannot be made.
  static Surface* createFlippingChain(uint32_t width, uint32_t height);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Unscaled copy of srcRect (whole source when null) to (x, y). Does not clip: a rectangle
  // that is empty or not wholly inside both surfaces gives DDERR_INVALIDRECT.
  HResult BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags);
  // Copy of srcRect into dstRect (each whole surface when null), stretched to fit, keyed with
  // DDBLT_KEYSRC, mirrored with DDBLT_DDFX; DDBLT_COLORFILL fills dstRect with fx->fillColor.
  // Rectangles outside their surface give DDERR_INVALIDRECT.
  HResult Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags,
              const BltFx* fx);
  // Swaps a primary surface with its attached back buffer and shows the new front.
  HResult Flip(Surface* target, uint32_t flags);
  // The back buffer of a flipping chain (adds a reference).
  HResult GetAttachedSurface(uint32_t caps, Surface** out);
  HResult Lock(LockedPixels* out);
  HResult Unlock();
  // A drawing context over the pixels, converting colours as GDI does in a 16-bit mode.
  HResult GetDC(DeviceContext** out);
  HResult ReleaseDC(DeviceContext* dc);
  HResult SetColorKey(uint32_t flags, const ColorKey* key);

  uint32_t AddRef();
  uint32_t Release();

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t pitch() const { return pitch_; }
  uint32_t caps() const { return caps_; }
  bool hasColorKey() const { return hasKey_; }
  uint16_t colorKey() const { return key_; }
  bool locked() const { return locked_; }
  // Direct pixel access for the platform layer and tests; game code locks instead. The writable
  // forms count as a change of the pixels (the keyed-copy cache is rebuilt afterwards).
  uint16_t* row(int32_t y) {
    runsValid_ = false;
    return reinterpret_cast<uint16_t*>(bits_.get() + size_t(y) * pitch_);
  }
  const uint16_t* row(int32_t y) const {
    return reinterpret_cast<const uint16_t*>(bits_.get() + size_t(y) * pitch_);
  }
  uint8_t* bits() {
    runsValid_ = false;
    return bits_.get();
  }
  const uint8_t* bits() const { return bits_.get(); }

 private:
  Surface(int32_t width, int32_t height, int32_t pitch, uint32_t caps);
  ~Surface();
  void contentChanged() { runsValid_ = false; }
  bool busy() const { return locked_ || dcOpen_; }
  void buildRuns();
  // The copy itself, once flags, rectangles and busy states were checked (surface_blit.cpp).
  HResult copyFrom(const Rect& dst, Surface& src, const Rect& srcRect, bool keyed, uint32_t mirror);

  int32_t width_;
  int32_t height_;
  int32_t pitch_;
  uint32_t caps_;
  uint32_t refs_ = 1;
  bool locked_ = false;
  bool dcOpen_ = false;
  bool hasKey_ = false;
  uint16_t key_ = 0;
  std::unique_ptr<uint8_t[]> bits_;
  Surface* attached_ = nullptr;   // back buffer of a flipping chain, owned by the front
  Surface* owner_ = nullptr;      // the front surface, for a back buffer
  DrawDevice* device_ = nullptr;  // set on a primary surface, told when it goes
  std::unique_ptr<DeviceContext> dc_;
  // Opaque runs per row of a keyed surface, rebuilt lazily after the pixels change.
  struct Run {
    uint16_t start;
    uint16_t length;
  };
  std::vector<uint32_t> rowRuns_;  // index of each row's first run in runs_, plus an end mark
  std::vector<Run> runs_;
  bool runsValid_ = false;
  // Room for a source rectangle when a mirrored or stretched copy reads from the area it
  // writes; made on the first such copy and kept.
  std::unique_ptr<uint16_t[]> scratch_;
  size_t scratchPixels_ = 0;
  friend class DeviceContext;
  friend class DrawDevice;
};

// Colour conversion as GDI does it for a 16-bit screen: components truncated to 5, 6, 5 bits,
// and widened back by repeating their high bits.
constexpr uint16_t rgbTo565(uint32_t colorref) {
  uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint32_t rgb565ToColorref(uint16_t p) {
  uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return r | (g << 8) | (b << 16);
}

}  // namespace platform
