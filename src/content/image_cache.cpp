// The bitmaps of the files being loaded, decoded once and kept until their surfaces are made.
#include "content/image_cache.h"

#include <string>
#include <unordered_map>

#include "graphics/display.h"

namespace {

using BitmapCache = std::unordered_map<std::string, std::unique_ptr<platform::Bitmap>>;

// Function-local so the cache exists before any static record that might fill it.
BitmapCache& cache() {
  static BitmapCache bitmaps;
  return bitmaps;
}

int decodeCount = 0;

std::unique_ptr<platform::Bitmap> decode(const char* path) {
  ++decodeCount;
  return platform::loadBitmapFile(path);
}

}  // namespace

const platform::Bitmap* CacheBitmap(const char* path) {
  auto found = cache().find(path);
  if (found != cache().end()) return found->second.get();
  // A file that does not decode is not remembered: it may be written before the next load.
  std::unique_ptr<platform::Bitmap> bitmap = decode(path);
  if (!bitmap) return nullptr;
  return cache().emplace(path, std::move(bitmap)).first->second.get();
}

platform::Surface* LoadImageSurface(const char* path) {
  std::unique_ptr<platform::Bitmap> bitmap;
  auto found = cache().find(path);
  if (found != cache().end()) {
    bitmap = std::move(found->second);
    cache().erase(found);
  } else {
    bitmap = decode(path);
  }
  if (!bitmap) return nullptr;
  return DDSurfaceFromBitmap(*bitmap);
}

void ClearImageCache() {
  cache().clear();
}

int ImageDecodeCount() {
  return decodeCount;
}

int CachedImageCount() {
  return int(cache().size());
}
