// The display device, its flipping surfaces and the surface helpers.
#include "graphics/display.h"

#include <cstring>

#include "shell/error_log.h"

using platform::Bitmap;
using platform::DeviceContext;
using platform::DrawDevice;
using platform::LockedPixels;
using platform::Surface;
using platform::SurfaceDesc;

// Sets up DirectDraw for a full-screen 16-bit display and supplies the surface work the screens
// draw with. The device, the primary and back surfaces and the current size live in this one
// shared object. DDInit comes first, since the other device functions give up when the device is
// null; DDSwitchMode later replaces the mode and the surface pair together, and DDShutdown takes
// everything down. Bitmaps pass from file to memory to an offscreen surface, which DDKeyColor can
// then make partly transparent.
Display display = {};

namespace {

constexpr uint32_t kDescSize = 108;

// Tries again for as long as the surface is busy drawing; any other result goes back to the
// caller, who must Unlock after DD_OK.
HResult lockWhole(Surface* surface, LockedPixels* locked) {
  HResult r;
  do {
    r = surface->Lock(locked);
  } while (r == DDERR_WASSTILLDRAWING);
  return r;
}

// Takes the pointer by reference so the caller's own variable becomes null and a second release
// does nothing.
void releaseSurface(Surface*& surface) {
  if (surface != nullptr) {
    surface->Release();
    surface = nullptr;
  }
}

}  // namespace

bool DDInit(platform::WindowHandle window) {
  display.coopFlags = platform::DDSCL_EXCLUSIVE | platform::DDSCL_FULLSCREEN;
  display.width = 320;
  display.height = 200;
  display.depth = 16;
  HResult r = platform::DirectDrawCreate(&display.device);
  if (r != DD_OK) {
    display.device = nullptr;
    return LogDDResult(r);
  }
  r = display.device->SetCooperativeLevel(window, display.coopFlags);
  if (r == DD_OK) r = display.device->SetDisplayMode(display.width, display.height, display.depth);
  if (r != DD_OK) {
    LogDDResult(r);
    display.device->Release();
    display.device = nullptr;
    return false;
  }
  return true;
}

bool DDCreateSurfaces() {
  if (display.device == nullptr) return false;
  SurfaceDesc desc;
  desc.size = kDescSize;
  desc.flags = platform::DDSD_CAPS | platform::DDSD_BACKBUFFERCOUNT;
  desc.backBufferCount = 1;
  desc.caps = platform::DDSCAPS_PRIMARYSURFACE | platform::DDSCAPS_FLIP | platform::DDSCAPS_COMPLEX;
  if (display.device->CreateSurface(desc, &display.primary) != DD_OK) return false;
  // The back buffer was made along with the primary as one flipping chain, so it is fetched from
  // there, not created.
  return display.primary->GetAttachedSurface(platform::DDSCAPS_BACKBUFFER, &display.back) == DD_OK;
}

void DDShutdown() {
  if (display.device == nullptr) return;
  // The surfaces go before the device that made them.
  releaseSurface(display.back);
  releaseSurface(display.primary);
  display.device->RestoreDisplayMode();
  display.device->Release();
  display.device = nullptr;
}

Surface* DDNewSurface(DrawDevice* device, uint32_t width, uint32_t height) {
  SurfaceDesc desc;
  desc.size = kDescSize;
  desc.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
  desc.width = width;
  desc.height = height;
  desc.caps = platform::DDSCAPS_OFFSCREENPLAIN;
  // Both sides must reach the limit: 320 by 200 gets system memory, 640 by 199 does not.
  if (width >= 320 && height >= 200) desc.caps |= platform::DDSCAPS_SYSTEMMEMORY;
  Surface* surface = nullptr;
  if (device == nullptr || device->CreateSurface(desc, &surface) != DD_OK) {
    LogError("Failed To Create Surface!");
    return nullptr;
  }
  return surface;
}

HResult DDPaintBitmap(Surface* surface, const Bitmap& bitmap, int32_t width, int32_t height) {
  DeviceContext* dc = nullptr;
  HResult r = surface->GetDC(&dc);
  if (r == DD_OK) {
    dc->BitBlt(0, 0, width, height, bitmap, 0, 0);
    surface->ReleaseDC(dc);
  }
  return r;
}

Surface* DDSurfaceFromBitmap(const Bitmap& bitmap) {
  Surface* surface = DDNewSurface(display.device, uint32_t(bitmap.width), uint32_t(bitmap.height));
  if (surface == nullptr) return nullptr;
  DDPaintBitmap(surface, bitmap, bitmap.width, bitmap.height);
  return surface;
}

Surface* DDLoadBitmap(const char* path) {
  std::unique_ptr<Bitmap> bitmap = platform::loadBitmapFile(path);
  if (!bitmap) return nullptr;
  return DDSurfaceFromBitmap(*bitmap);
}

// Finds the surface's own value for rgb by writing it to the top left pixel, reading the raw
// memory back and then restoring the pixel. With kNoColour nothing is written, so the result is
// the colour already there.
uint32_t DDNativeColor(Surface* surface, uint32_t rgb) {
  uint32_t result = kNoColour;
  uint32_t saved = 0;
  DeviceContext* dc = nullptr;
  if (rgb != kNoColour && surface->GetDC(&dc) == DD_OK) {
    saved = dc->GetPixel(0, 0);
    dc->SetPixel(0, 0, rgb);
    // The device context must be given back before the lock, which cannot succeed while it is
    // held.
    surface->ReleaseDC(dc);
  }
  LockedPixels locked;
  if (lockWhole(surface, &locked) == DD_OK) {
    uint32_t word = 0;
    // The first 32-bit word of the pixel memory; a one-pixel surface has only two bytes.
    std::memcpy(&word, locked.bits,
                size_t(locked.pitch) * size_t(locked.height) >= 4 ? 4 : 2);
    // Keeps the first pixel only: at 16 bits the mask is 0xFFFF, so 0x1234F800 becomes 0xF800. At
    // 32 bits the shift would be undefined, and the word is already one pixel.
    if (locked.rgbBitCount < 32) word &= (1u << locked.rgbBitCount) - 1;
    result = word;
    surface->Unlock();
  }
  if (rgb != kNoColour && surface->GetDC(&dc) == DD_OK) {
    dc->SetPixel(0, 0, saved);
    surface->ReleaseDC(dc);
  }
  return result;
}

HResult DDKeyColor(Surface* surface, uint32_t rgb) {
  platform::ColorKey key;
  // Equal ends make the key a single colour, not a range.
  key.low = key.high = DDNativeColor(surface, rgb);
  return surface->SetColorKey(platform::DDCKEY_SRCBLT, &key);
}

bool DDClearSurface(Surface* surface) {
  LockedPixels locked;
  if (lockWhole(surface, &locked) != DD_OK) return false;
  // Pitch, not width, gives the bytes per row, so any padding is zeroed too.
  std::memset(locked.bits, 0, size_t(locked.pitch) * size_t(locked.height));
  surface->Unlock();
  return true;
}

bool DDSwitchMode(int32_t width, int32_t height, ModeSwitchCaller caller) {
  if (display.width == width && display.height == height && display.device != nullptr) return true;
  // Starts as an error so that a missing device takes the failure path below.
  HResult r = DDERR_NOTINITIALIZED;
  if (display.device != nullptr) {
    if (display.primary != nullptr) DDClearSurface(display.primary);
    if (display.back != nullptr) DDClearSurface(display.back);
    releaseSurface(display.back);
    releaseSurface(display.primary);
    r = display.device->SetDisplayMode(width, height, 16);
  }
  if (r != DD_OK) {
    if (caller == ModeSwitchCaller::Menu) LogError("Couldn't reset display mode!");
    LogDDResult(r);
    if (display.device != nullptr) display.device->Release();
    display.device = nullptr;
    return false;
  }
  DDCreateSurfaces();
  // Stored only after the mode is set, so the next call with the same size returns early.
  display.width = width;
  display.height = height;
  return true;
}
