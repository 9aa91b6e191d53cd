// Bitmaps decoded while a fighter's files are read, kept until the surfaces are made from them,
// so every image file of a load is decoded once.
#pragma once

#include <memory>

#include "platform/gdi.h"
#include "platform/surface.h"

// Sheet reader: the bitmap of a file, decoded now or earlier in this load; none when it does
// not decode. The cache keeps it.
const platform::Bitmap* CacheBitmap(const char* path);
// Surface loaders: a keyed-to-be surface from the cached bitmap of path (decoding it now when
// the cache does not hold it), the cache giving it up; none as DDLoadBitmap gives none.
platform::Surface* LoadImageSurface(const char* path);
// The battle and training after their fighters' surfaces are made, and tests.
void ClearImageCache();

// Tests and benchmarks: how many times the cache has decoded a file since the program started
// (failed attempts included), and how many bitmaps it holds now.
int ImageDecodeCount();
int CachedImageCount();
