// The SDL backend's display: modes, the frame textures and drawing the picture into the window
// (through the renderer, or by hand into the window surface where rendering is software).
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_backend_impl.h"
#include "platform/surface.h"

namespace platform {

namespace {
// Lenient bounds on a mode's sides; the game itself uses 320 by 200 and 800 by 600.
constexpr int32_t kMaxModeSide = 4096;
}  // namespace

HResult SdlBackend::openDisplay() {
  return renderer_ != nullptr || windowSurface_ ? kOk : DDERR_NODIRECTDRAWHW;
}

// The window is always ours alone; there is no other level to take.
HResult SdlBackend::setCooperativeLevel(WindowHandle /*window*/, uint32_t /*flags*/) {
  return kOk;
}

HResult SdlBackend::setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (bitsPerPixel != 16 || width < 1 || height < 1 || width > kMaxModeSide ||
      height > kMaxModeSide) {
    return DDERR_INVALIDMODE;
  }
  if (renderer_ == nullptr && !windowSurface_) return DDERR_NODIRECTDRAWHW;
  releaseTextures();
  modeWidth_ = frameWidth_ = width;
  modeHeight_ = frameHeight_ = height;
  // A new mode starts black, as a monitor does while it switches.
  lastFrame_.assign(size_t(width) * size_t(height), 0);
  frameUploaded_ = false;
  modeSet_ = true;
  if (renderer_ != nullptr && !makeFrameTexture()) {
    keepError();
    modeSet_ = false;
    return DDERR_GENERIC;
  }
  drawFrame();
  return kOk;
}

// Leaves full screen for the desktop's sake; the player's setting stays for the next start.
void SdlBackend::restoreDisplayMode() {
  setFullScreen(false, false);
}

void SdlBackend::closeDisplay() {
  releaseTextures();
  modeSet_ = false;
  lastFrame_ = {};
  frameWidth_ = frameHeight_ = 0;
}

HResult SdlBackend::allowSurface(uint32_t /*width*/, uint32_t /*height*/, uint32_t /*caps*/) {
  return kOk;
}

void SdlBackend::present(const Surface& front) {
  if ((renderer_ == nullptr && !windowSurface_) || !modeSet_) return;
  const int32_t width = front.width();
  const int32_t height = front.height();
  if (width <= 0 || height <= 0) return;
  // The front surface has the mode's size; should it not, its own size is shown.
  if (width != frameWidth_ || height != frameHeight_) {
    releaseTextures();
    frameWidth_ = width;
    frameHeight_ = height;
    lastFrame_.assign(size_t(width) * size_t(height), 0);
  }
  // The rows that changed are the ones the window-surface path draws again.
  rowChanged_.assign(size_t(height), 0);
  bool changed = false;
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* kept = &lastFrame_[size_t(y) * size_t(width)];
    if (std::memcmp(kept, front.row(y), size_t(width) * 2) == 0) continue;
    std::memcpy(kept, front.row(y), size_t(width) * 2);
    rowChanged_[size_t(y)] = 1;
    changed = true;
  }
  // A picture that did not change is on show already (a resize or exposure redraws apart).
  if (!changed && frameUploaded_) return;
  frameUploaded_ = false;
  drawFrame(true);
}

bool SdlBackend::makeFrameTexture() {
  frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                    frameWidth_, frameHeight_);
  if (frameTexture_ == nullptr) return false;
  SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
  frameUploaded_ = false;
  return true;
}

void SdlBackend::releaseTextures() {
  if (enlargedTexture_ != nullptr) SDL_DestroyTexture(enlargedTexture_);
  if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
  enlargedTexture_ = frameTexture_ = nullptr;
  enlargedWidth_ = enlargedHeight_ = 0;
}

SDL_Texture* SdlBackend::enlargeFrame(const PictureLayout& layout) {
  if (!renderTargets_) return frameTexture_;
  const int32_t width = frameWidth_ * layout.factorX;
  const int32_t height = frameHeight_ * layout.factorY;
  if (enlargedTexture_ == nullptr || width != enlargedWidth_ || height != enlargedHeight_) {
    if (enlargedTexture_ != nullptr) SDL_DestroyTexture(enlargedTexture_);
    enlargedTexture_ =
        SDL_CreateTexture(renderer_, targetFormat_, SDL_TEXTUREACCESS_TARGET, width, height);
    enlargedWidth_ = enlargedHeight_ = 0;
    // Without room for the enlargement the frame is scaled straight, still sharp.
    if (enlargedTexture_ == nullptr) return frameTexture_;
    SDL_SetTextureScaleMode(enlargedTexture_, SDL_ScaleModeLinear);
    enlargedWidth_ = width;
    enlargedHeight_ = height;
  }
  if (SDL_SetRenderTarget(renderer_, enlargedTexture_) != 0) return frameTexture_;
  SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return enlargedTexture_;
}

void SdlBackend::drawFrame(bool onlyChanged) {
  if (windowSurface_) {
    drawToWindowSurface(onlyChanged);
    frameUploaded_ = true;
    return;
  }
  if (renderer_ == nullptr) return;
  if (modeSet_ && frameTexture_ == nullptr && !makeFrameTexture()) keepError();
  if (frameTexture_ != nullptr && !frameUploaded_) {
    SDL_UpdateTexture(frameTexture_, nullptr, lastFrame_.data(), frameWidth_ * 2);
    frameUploaded_ = true;
  }
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  const PictureLayout layout = layoutFor(outWidth, outHeight);
  SDL_Texture* shown = nullptr;
  if (frameTexture_ != nullptr && layout.width > 0) {
    // Sharp steps are the frame's own pixels repeated: no enlargement to smooth from.
    shown = settings_.scaling == Scaling::Sharp ? frameTexture_ : enlargeFrame(layout);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown != nullptr) {
    const SDL_Rect target{layout.x, layout.y, layout.width, layout.height};
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
  }
  drawNotice(nullptr, outWidth, outHeight);
  SDL_RenderPresent(renderer_);
}

PictureLayout SdlBackend::layoutFor(int32_t width, int32_t height) const {
  if (!modeSet_ || lastFrame_.empty()) return PictureLayout{};
  return layoutPicture(width, height, frameWidth_, frameHeight_, settings_.scaling,
                       renderer_ != nullptr ? maxTextureSize_ : 0);
}

void SdlBackend::drawToWindowSurface(bool onlyChanged) {
  SDL_Surface* out = SDL_GetWindowSurface(window_);
  if (out == nullptr || out->format->BytesPerPixel != 4) {
    drawnSurface_ = nullptr;  // the rows not drawn now are drawn with the whole picture later
    return;
  }
  const PictureLayout layout = layoutFor(out->w, out->h);
  // A notice, shown or just gone, covers rows that did not change: the whole picture is drawn.
  const bool whole = !onlyChanged || noticeVisible() || out != drawnSurface_ ||
                     out->w != drawnWidth_ || out->h != drawnHeight_ ||
                     frameWidth_ != drawnFrameWidth_ || frameHeight_ != drawnFrameHeight_ ||
                     rowChanged_.size() != size_t(std::max(frameHeight_, 0)) ||
                     layout.x != drawnLayout_.x || layout.y != drawnLayout_.y ||
                     layout.width != drawnLayout_.width || layout.height != drawnLayout_.height ||
                     layout.factorX != drawnLayout_.factorX ||
                     layout.factorY != drawnLayout_.factorY;
  if (out->format->format != drawnFormat_ || colours_.empty()) {
    colours_.resize(0x10000);
    for (uint32_t p = 0; p < 0x10000; ++p) {
      const uint32_t rgb = rgb565ToRgb(uint16_t(p));
      colours_[p] = SDL_MapRGB(out->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    }
    drawnFormat_ = out->format->format;
  }
  // Mixing byte by byte is right only for four channels of 8 bits each.
  const bool blend = out->format->Rloss == 0 && out->format->Gloss == 0 &&
                     out->format->Bloss == 0 && out->format->BitsPerPixel >= 24;
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) {
    drawnSurface_ = nullptr;
    return;
  }
  if (whole) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
  scaler_.setLayout(layout, frameWidth_, frameHeight_, settings_.scaling);
  scaler_.newFrame();
  // Drawn in part, only the rows present found changed; else every row.
  if (whole) rowChanged_.assign(size_t(std::max(frameHeight_, 0)), 1);
  std::vector<SDL_Rect>& bands = bands_;
  bands.clear();
  const std::vector<Tap>& taps = scaler_.rowTaps();
  const Tap* previousTap = nullptr;
  uint32_t* previousRow = nullptr;
  for (int32_t y = 0; y < layout.height; ++y) {
    const Tap& tap = taps[size_t(y)];
    if (!rowChanged_[size_t(tap.first)] && !rowChanged_[size_t(tap.second)]) continue;
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                            size_t(layout.y + y) * size_t(out->pitch)) +
                layout.x;
    if (previousTap != nullptr && tap.first == previousTap->first &&
        tap.second == previousTap->second && tap.share == previousTap->share) {
      std::memcpy(row, previousRow, size_t(layout.width) * 4);
    } else {
      scaler_.drawRow(y, lastFrame_.data(), colours_.data(), blend, row);
      previousTap = &tap;
      previousRow = row;
    }
    if (!bands.empty() && bands.back().y + bands.back().h == layout.y + y)
      ++bands.back().h;
    else
      bands.push_back(SDL_Rect{layout.x, layout.y + y, layout.width, 1});
  }
  if (whole) drawNotice(out, out->w, out->h);
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  drawnSurface_ = out;
  drawnFrameWidth_ = frameWidth_;
  drawnFrameHeight_ = frameHeight_;
  drawnWidth_ = out->w;
  drawnHeight_ = out->h;
  drawnLayout_ = layout;
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (!bands.empty())
    SDL_UpdateWindowSurfaceRects(window_, bands.data(), int(bands.size()));
}

}  // namespace platform
