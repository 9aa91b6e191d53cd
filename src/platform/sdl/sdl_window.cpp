// The SDL backend's window settings: full screen and back, the window's kept size and place,
// scaling, and the music and sound volumes, kept in the settings file.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_backend_impl.h"
#include "platform/sdl/sdl_x11.h"

namespace platform {

namespace {

constexpr uint32_t kSettingsWriteGapMs = 500;

}  // namespace

bool SdlBackend::windowManaged() {
  if (windowManager_ < 0) windowManager_ = window_ != nullptr && xWindowManagerRuns(window_);
  return windowManager_ == 1;
}

bool SdlBackend::fullScreen() const {
  return window_ != nullptr &&
         (fullScreenByHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlBackend::setFullScreen(bool full, bool remember) {
  if (window_ == nullptr) return;
  if (remember && settings_.fullScreen != full) {
    settings_.fullScreen = full;
    settingsChanged_ = true;
  }
  if (full == fullScreen()) return;
  redrawWanted_ = true;
  if (full) {
    keepWindowPlace();
    if (windowManaged()) {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    // Nobody to ask: the window covers the display itself, as SDL would otherwise believe it
    // did while the window stayed where it was, showing a corner of the picture.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
    fullScreenByHand_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    return;
  }
  if (fullScreenByHand_) {
    fullScreenByHand_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
  }
  // Back to the window's own size and place, which SDL does not always put back by itself.
  SDL_SetWindowSize(window_, settings_.width, settings_.height);
  placeWindow();
}

void SdlBackend::placeWindow() {
  if (window_ == nullptr) return;
  if (!settings_.placed) {
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  // A place on a display no longer there is forgotten: the window would be out of sight.
  const SDL_Rect window{settings_.x, settings_.y, settings_.width, settings_.height};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    SDL_Rect common{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &common)) {
      SDL_SetWindowPosition(window_, settings_.x, settings_.y);
      return;
    }
  }
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SdlBackend::keepWindowPlace() {
  if (window_ == nullptr || fullScreen()) return;
  const uint32_t flags = SDL_GetWindowFlags(window_);
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIDDEN)) != 0) return;
  WindowSettings now = settings_;
  SDL_GetWindowSize(window_, &now.width, &now.height);
  SDL_GetWindowPosition(window_, &now.x, &now.y);
  now.placed = true;
  now.width = std::clamp(now.width, 1, kMaxWindowSide);
  now.height = std::clamp(now.height, 1, kMaxWindowSide);
  now.x = std::clamp(now.x, -kMaxWindowPlace, kMaxWindowPlace);
  now.y = std::clamp(now.y, -kMaxWindowPlace, kMaxWindowPlace);
  if (now == settings_) return;
  settings_ = now;
  settingsChanged_ = true;
}

void SdlBackend::changeVolume(bool music, int32_t step) {
  int32_t& volume = music ? settings_.musicVolume : settings_.soundVolume;
  volume = std::clamp(volume + step, 0, kMaxVolume);
  settingsChanged_ = true;
  applyVolumes();
  showNotice(std::string(music ? "MUSIC " : "SOUND ") + std::to_string(volume) + "%");
}

void SdlBackend::applyVolumes() {
  if (!mixerOpen_) return;
  Mix_MasterVolume(settings_.soundVolume * MIX_MAX_VOLUME / kMaxVolume);
  Mix_VolumeMusic(settings_.musicVolume * MIX_MAX_VOLUME / kMaxVolume);
}

void SdlBackend::toggleScaling() {
  settings_.scaling = settings_.scaling == Scaling::Smooth ? Scaling::Sharp : Scaling::Smooth;
  settingsChanged_ = true;
  showNotice(settings_.scaling == Scaling::Sharp ? "SHARP SCALING" : "SMOOTH SCALING");
}

void SdlBackend::saveSettings(bool now) {
  if (!settingsChanged_ || settingsPath_.empty()) return;
  // A window dragged about moves many times a second: the file follows it now and then.
  const uint32_t ticks = videoStarted_ ? SDL_GetTicks() : 0;
  if (!now && ticks - settingsWrittenAt_ < kSettingsWriteGapMs) return;
  settingsWrittenAt_ = ticks;
  settingsChanged_ = false;
  writeWindowSettings(settingsPath_, settings_);
}

}  // namespace platform
