// The SDL backend's class, shared by its source files (window and messages, display, audio).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_geometry.h"

namespace platform {

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool registerWindowClass(const char* className) override;
  WindowHandle createWindow(const char* className, const char* title) override;
  int32_t desktopWidth() override;
  int32_t desktopHeight() override;
  void showCursor(bool show) override;
  uint32_t setTimer(WindowHandle window, uint32_t id, uint32_t intervalMs) override;
  std::string lastErrorText() override;
  void messageBox(const char* text, const char* caption) override;

  uint32_t tickCount() override;
  bool peekMessage() override;
  Message getMessage() override;
  void waitMessage(uint32_t deadline) override;

  HResult openDisplay() override;
  HResult setCooperativeLevel(WindowHandle window, uint32_t flags) override;
  HResult setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
  void restoreDisplayMode() override;
  void closeDisplay() override;
  HResult allowSurface(uint32_t width, uint32_t height, uint32_t caps) override;
  void present(const Surface& front) override;

  HResult openKeyboard() override;
  HResult openSound() override;
  bool openMusic() override;

 private:
  static constexpr WindowHandle kWindowHandle = 1;

  // Keeps SDL's reason for the last failure and gives false.
  bool keepError();
  // Handles every event waiting, then redraws once if any of them asked for it.
  void pumpEvents();
  void handleEvent(const SDL_Event& event);
  void toggleFullscreen();
  SDL_DisplayMode desktopMode();

  // Display (sdl_display.cpp).
  bool makeFrameTexture();
  void releaseTextures();
  void fitWindowToMode();
  // The frame enlarged by the layout's whole factors, or the frame itself when that fails.
  SDL_Texture* enlargeFrame(const PictureLayout& layout);
  void drawFrame();

  // Audio (sdl_audio.cpp).
  bool openMixer();
  void closeAudio();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool videoStarted_ = false;
  bool audioStarted_ = false;
  bool mixerOpen_ = false;
  bool cursorShown_ = true;
  std::string lastError_;

  // Sticky: once the window was closed every screen sees a quit message.
  bool quitting_ = false;
  bool redrawWanted_ = false;

  // The size this backend last gave the window; a window still at it follows mode changes.
  WindowSize givenSize_;

  // The current mode and the last frame shown in it, kept to redraw on exposure or resize.
  bool modeSet_ = false;
  int32_t modeWidth_ = kStartModeWidth;
  int32_t modeHeight_ = kStartModeHeight;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
  std::vector<uint16_t> lastFrame_;
  bool frameUploaded_ = false;
  SDL_Texture* frameTexture_ = nullptr;     // the frame's own pixels, sampled sharply
  SDL_Texture* enlargedTexture_ = nullptr;  // the frame enlarged by whole factors, sampled smoothly
  int32_t enlargedWidth_ = 0;
  int32_t enlargedHeight_ = 0;
  int32_t maxTextureSize_ = 0;  // 0 when the renderer sets no limit
  bool renderTargets_ = false;
  uint32_t targetFormat_ = SDL_PIXELFORMAT_ARGB8888;

  // Keys held, indexed by DirectInput key code (bit 7 set = held), for the keyboard layer.
  std::array<uint8_t, 256> keyState_{};
};

}  // namespace platform
