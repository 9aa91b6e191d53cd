// The SDL backend's screenshots (F12: the window as shown and the frame itself, as PNG files)
// and the one-line notices it draws over the picture.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/safe_file.h"
#include "platform/png_file.h"
#include "platform/sdl/sdl_backend_impl.h"
#include "platform/small_font.h"

namespace platform {

namespace {

constexpr uint32_t kNoticeMs = 1200;
constexpr int kMaxSameSecond = 100;  // screenshots told apart within one second

// Calls fill(x, y, w, h, rgb) for the notice's dark box and each lit pixel of its letters,
// drawn at the top left of the picture, as large as keeps the line inside the window.
template <typename Fill>
void layOutNotice(const std::string& text, const PictureLayout& picture, int outWidth,
                  int outHeight, Fill fill) {
  if (text.empty() || outWidth <= 0 || outHeight <= 0) return;
  const int32_t columns = int32_t(text.size()) * kGlyphAdvance + 1;
  int32_t scale = std::max(1, outHeight / 200);
  while (scale > 1 && (columns + 2) * scale > outWidth) --scale;
  const int32_t left = std::max(picture.x, 0) + scale * 2;
  const int32_t top = std::max(picture.y, 0) + scale * 2;
  fill(left, top, columns * scale, (kGlyphHeight + 2) * scale, 0x101010u);
  int32_t x = left + scale;
  for (char c : text) {
    if (const char* rows = smallGlyph(c)) {
      for (int32_t i = 0; i < kGlyphWidth * kGlyphHeight; ++i) {
        if (rows[i] != '#') continue;
        fill(x + i % kGlyphWidth * scale, top + (1 + i / kGlyphWidth) * scale, scale, scale,
             0xFFE070u);
      }
    }
    x += kGlyphAdvance * scale;
  }
}

}  // namespace

void SdlBackend::showNotice(const std::string& text) {
  notice_ = text;
  noticeUntil_ = SDL_GetTicks() + kNoticeMs;
  redrawWanted_ = true;
}

void SdlBackend::expireNotice() {
  if (notice_.empty() || int32_t(SDL_GetTicks() - noticeUntil_) < 0) return;
  notice_.clear();
  // Drawn once more without it; the window-surface path draws the whole picture for that.
  drawnSurface_ = nullptr;
  redrawWanted_ = true;
}

void SdlBackend::drawNotice(SDL_Surface* surface, int outWidth, int outHeight) {
  if (notice_.empty()) return;
  const PictureLayout picture = layoutFor(outWidth, outHeight);
  if (surface == nullptr) {
    layOutNotice(
        notice_, picture, outWidth, outHeight, [&](int x, int y, int w, int h, uint32_t rgb) {
          SDL_SetRenderDrawColor(renderer_, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
          const SDL_Rect r{x, y, w, h};
          SDL_RenderFillRect(renderer_, &r);
        });
    return;
  }
  // The window surface is locked already: its pixels are written as the picture's were.
  layOutNotice(notice_, picture, outWidth, outHeight,
               [&](int x, int y, int w, int h, uint32_t rgb) {
                 const uint32_t pixel =
                     SDL_MapRGB(surface->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
                 const int x1 = std::min(x + w, surface->w);
                 const int y1 = std::min(y + h, surface->h);
                 for (int py = std::max(y, 0); py < y1; ++py) {
                   auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                           size_t(py) * size_t(surface->pitch));
                   for (int px = std::max(x, 0); px < x1; ++px) row[px] = pixel;
                 }
               });
}

void SdlBackend::takeScreenshot() {
  if (window_ == nullptr || !modeSet_ || lastFrame_.empty()) return;
  const std::string folder = files_.screenshotFolder ? files_.screenshotFolder() : std::string();
  if (folder.empty()) {
    showNotice("NO FOLDER TO WRITE SCREENSHOTS IN");
    return;
  }
  // The frame as the game drew it, and the window as it shows it, borders and all (without
  // the notice, which is drawn only over the window).
  std::vector<uint32_t> rgb(0x10000);
  for (uint32_t p = 0; p < 0x10000; ++p) rgb[p] = rgb565ToRgb(uint16_t(p));
  std::vector<uint32_t> native(lastFrame_.size());
  for (size_t i = 0; i < native.size(); ++i) native[i] = rgb[lastFrame_[i]];
  int outWidth = 0;
  int outHeight = 0;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  } else if (SDL_Surface* out = SDL_GetWindowSurface(window_)) {
    outWidth = out->w;
    outHeight = out->h;
  }
  const PictureLayout layout = layoutFor(outWidth, outHeight);
  std::vector<uint32_t> shown(size_t(std::max(outWidth, 0)) * size_t(std::max(outHeight, 0)), 0);
  if (layout.width > 0) {
    PictureScaler scaler;
    scaler.setLayout(layout, frameWidth_, frameHeight_, settings_.scaling);
    for (int32_t y = 0; y < layout.height; ++y) {
      scaler.drawRow(y, lastFrame_.data(), rgb.data(), true,
                     &shown[size_t(layout.y + y) * size_t(outWidth) + size_t(layout.x)]);
    }
  }

  char stamp[64];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "vantorel-%Y%m%d-%H%M%S", &local);
  // Each picture is whole under its name or not there; a name another copy of the game took
  // meanwhile moves on to the next.
  for (int n = 1; n <= kMaxSameSecond; ++n) {
    const std::string name = std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "");
    const std::string base = folder + "/" + name;
    FileSaver window;
    FileSaver frame;
    std::string error;
    if (!window.begin(base + ".png", SaveMode::New, error) ||
        !frame.begin(base + "-native.png", SaveMode::New, error)) {
      if (errno == EEXIST) continue;
      break;
    }
    bool written = outWidth > 0 && writePng(window.stream(), shown.data(), outWidth, outHeight);
    written = writePng(frame.stream(), native.data(), frameWidth_, frameHeight_) && written;
    if (!written) break;
    if (!window.commit(error)) {
      if (errno == EEXIST) continue;
      break;
    }
    if (!frame.commit(error)) {
      const int why = errno;
      std::remove((base + ".png").c_str());
      if (why == EEXIST) continue;
      break;
    }
    showNotice("SCREENSHOT " + name);
    return;
  }
  showNotice("SCREENSHOT NOT WRITTEN");
}

}  // namespace platform
