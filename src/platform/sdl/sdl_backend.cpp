// The SDL backend's window, cursor, time and message queue, and its start and end.
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/hang_up.h"
#include "platform/sdl/sdl_backend_impl.h"
#include "platform/sdl/sdl_x11.h"

namespace platform {

namespace {

std::function<void()> whenDisplayLost;

void displayLost() {
  if (whenDisplayLost) whenDisplayLost();
}

// Whether a renderer draws with the processor: SDL's own software renderer, or OpenGL on a
// software rasterizer (a machine without a graphics driver, a virtual display).
bool softwareRendering(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, software) != nullptr) return true;
  return false;
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(SdlFiles files) {
  return std::make_unique<SdlBackend>(std::move(files));
}

SdlBackend::~SdlBackend() {
  const bool started = videoStarted_ || audioStarted_;
  saveSettings(true);
  closeAudio();
  closeJoysticks();
  releaseTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (started) SDL_Quit();
}

bool SdlBackend::keepError() {
  lastError_ = SDL_GetError();
  return false;
}

bool SdlBackend::registerWindowClass(const char* /*className*/) {
  if (videoStarted_) return true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    keepError();
    lastError_ = "No display to open the game's window on (" + lastError_ + ").";
    return false;
  }
  // With no display SDL may fall back on a driver that shows nothing: a game no one sees runs
  // only when that driver was asked for (SDL_VIDEODRIVER, as tests and scripts do).
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && SDL_getenv("SDL_VIDEODRIVER") == nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    lastError_ = std::string("No display to open the game's window on (SDL chose its ") + driver +
                 " driver; set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER to run without).";
    SDL_Quit();
    return false;
  }
  videoStarted_ = true;
  // The terminal closing ends the game as closing its window does.
  takeHangUps();
  whenDisplayLost = files_.displayLost;
  onXConnectionLost(displayLost);
  startJoysticks();
  return true;
}

WindowHandle SdlBackend::createWindow(const char* /*className*/, const char* title) {
  if (window_ != nullptr) return kWindowHandle;
  if (!videoStarted_) {
    lastError_ = "The window class is not registered.";
    return 0;
  }
  if (files_.settingsPath) settingsPath_ = files_.settingsPath();
  settings_ = readWindowSettings(settingsPath_);
  if (settings_.width <= 0 || settings_.height <= 0) {
    const SDL_DisplayMode desktop = desktopMode();
    const WindowSize size = initialWindowSize(modeWidth_, desktop.w, desktop.h);
    settings_.width = size.width;
    settings_.height = size.height;
  }
  // Made hidden, so it first shows where it was last put.
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings_.width,
                             settings_.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    keepError();
    return 0;
  }
  renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    keepError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return 0;
  }
  // Software rasterizers scale and convert slowly: the window surface is drawn directly instead.
  if (softwareRendering(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The window's own framebuffer (shared memory on X11), not one more renderer behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    windowSurface_ = SDL_GetWindowSurface(window_) != nullptr;
    if (windowSurface_) {
      showWindow();
      return kWindowHandle;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      keepError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return 0;
    }
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureSize_ = std::min(info.max_texture_width, info.max_texture_height);
    if (info.num_texture_formats > 0) targetFormat_ = info.texture_formats[0];
  }
  renderTargets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  showWindow();
  return kWindowHandle;
}

void SdlBackend::showWindow() {
  // Placed once the renderer is settled: making one can make the window again, elsewhere.
  placeWindow();
  SDL_ShowWindow(window_);
  if (settings_.fullScreen) setFullScreen(true, false);
  SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
  drawFrame();
}

SDL_DisplayMode SdlBackend::desktopMode() {
  SDL_DisplayMode mode{};
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) mode = SDL_DisplayMode{};
  return mode;
}

int32_t SdlBackend::desktopWidth() {
  return desktopMode().w;
}

int32_t SdlBackend::desktopHeight() {
  return desktopMode().h;
}

void SdlBackend::showCursor(bool show) {
  cursorShown_ = show;
  if (videoStarted_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// The game leaves its timer's messages to default processing, where they do nothing, so the
// timer needs no messages at all: it only hands back its identifier.
uint32_t SdlBackend::setTimer(WindowHandle /*window*/, uint32_t id, uint32_t /*intervalMs*/) {
  return id;
}

std::string SdlBackend::lastErrorText() {
  return lastError_;
}

void SdlBackend::messageBox(const char* text, const char* caption) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, window_) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
}

uint32_t SdlBackend::tickCount() {
  return SDL_GetTicks();
}

bool SdlBackend::peekMessage() {
  pumpEvents();
  return quitting_;
}

// Quit is the only message the game acts on; with none waiting there is nothing to take.
Message SdlBackend::getMessage() {
  pumpEvents();
  if (quitting_) return Message{MessageKind::Quit, 0};
  return Message{};
}

void SdlBackend::waitMessage(uint32_t deadline) {
  const uint32_t keyChanges = keyChanges_;
  pumpEvents();
  while (!quitting_ && keyChanges_ == keyChanges) {
    const int32_t left = int32_t(deadline - SDL_GetTicks());
    if (left <= 0) return;
    if (!videoStarted_) {
      // No event queue yet: nothing can arrive, so this is a plain sleep.
      SDL_Delay(uint32_t(left));
      return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, left) == 1) handleEvent(event);
    pumpEvents();
  }
}

void SdlBackend::pumpEvents() {
  if (takeHangUp()) quitting_ = true;
  if (!videoStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) handleEvent(event);
  expireNotice();
  saveSettings();
  if (redrawWanted_) {
    redrawWanted_ = false;
    drawFrame();
  }
}

void SdlBackend::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quitting_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quitting_ = true;
          break;
        case SDL_WINDOWEVENT_MOVED:
          keepWindowPlace();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          keepWindowPlace();
          redrawWanted_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          redrawWanted_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released while another window has the focus never reach us.
          keys_.fill(0);
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      redrawWanted_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is gone; the next draw makes them again from the kept frame.
      releaseTextures();
      redrawWanted_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event.key);
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
      attachJoysticks();
      break;
    case SDL_JOYDEVICEREMOVED:
      detachJoystick(event.jdevice.which);
      break;
    default:
      break;
  }
}

}  // namespace platform
