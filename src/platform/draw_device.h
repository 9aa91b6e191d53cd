// The display device: exclusive use of the window, display modes and surface creation.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/result_codes.h"
#include "platform/surface.h"

namespace platform {

constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;

// What a surface should be; fields other than size, flags, height, width, back buffer count
// and caps are not used.
struct SurfaceDesc {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t backBufferCount = 0;
  uint32_t caps = 0;
};

class DrawDevice {
 public:
  HResult SetCooperativeLevel(WindowHandle window, uint32_t flags);
  HResult SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);
  HResult RestoreDisplayMode();
  // A primary flipping chain (DDSCAPS_PRIMARYSURFACE with a back buffer) of the mode's size,
  // or an off-screen surface of the described size.
  HResult CreateSurface(const SurfaceDesc& desc, Surface** out);
  uint32_t AddRef();
  uint32_t Release();

  int32_t modeWidth() const { return width_; }
  int32_t modeHeight() const { return height_; }

 private:
  friend HResult DirectDrawCreate(DrawDevice** out);
  friend class Surface;
  DrawDevice() = default;
  uint32_t refs_ = 1;
  uint32_t coopFlags_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  Surface* primary_ = nullptr;
};

// Opens the display device of the installed backend.
HResult DirectDrawCreate(DrawDevice** out);

}  // namespace platform
