// The display: device, primary surface and back buffer, current mode, and the surface helpers
// every screen draws with.
#pragma once

#include <cstdint>

#include "platform/draw_device.h"
#include "platform/gdi.h"
#include "platform/surface.h"

struct Display {
  platform::DrawDevice* device;
  platform::Surface* primary;
  platform::Surface* back;  // every screen draws here
  uint32_t coopFlags;
  int32_t width;
  int32_t height;
  int32_t depth;
};

// The one display of the program, alive for the whole run.
extern Display display;

// No colour given.
constexpr uint32_t kNoColour = 0xFFFFFFFF;

// Program entry: opens the device in exclusive full-screen 320 by 200 by 16; false after
// logging the failing call's result name.
bool DDInit(platform::WindowHandle window);
// Program entry and mode switches: the primary surface with its back buffer.
bool DDCreateSurfaces();
// Program end: releases the surfaces and the device and restores the desktop mode.
void DDShutdown();
// Any screen: an off-screen surface (system memory from 320 by 200 up); none after logging
// "Failed To Create Surface!".
platform::Surface* DDNewSurface(platform::DrawDevice* device, uint32_t width, uint32_t height);
// Copies a bitmap onto a surface unscaled; the result of getting the surface's drawing context.
HResult DDPaintBitmap(platform::Surface* surface, const platform::Bitmap& bitmap, int32_t width,
                      int32_t height);
// A new surface holding a decoded bitmap; none when it cannot be made.
platform::Surface* DDSurfaceFromBitmap(const platform::Bitmap& bitmap);
// Any screen and loader: a BMP file as a new surface; none when missing or unreadable.
platform::Surface* DDLoadBitmap(const char* path);
// The pixel value a GDI colour becomes on the surface (kNoColour: the top-left pixel's value);
// -1 when the surface cannot be locked.
uint32_t DDNativeColor(platform::Surface* surface, uint32_t rgb);
// Makes a GDI colour the surface's transparent colour; the result of setting the key.
HResult DDKeyColor(platform::Surface* surface, uint32_t rgb);
// Clears every byte of the surface, row padding included, to black.
bool DDClearSurface(platform::Surface* surface);

// Who asks for a mode change decides what a failure logs first.
enum class ModeSwitchCaller { Menu, Battle };
// Screens on entry: changes the display mode, making new primary and back surfaces. On failure
// the device is released and false returned.
bool DDSwitchMode(int32_t width, int32_t height, ModeSwitchCaller caller);
