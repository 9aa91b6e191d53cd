// The SDL backend's class, shared by its source files (window and messages, display, input,
// sounds and music).
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/peak_limiter.h"
#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_geometry.h"
#include "platform/window_settings.h"

namespace platform {

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(SdlFiles files) : files_(std::move(files)) {}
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

  HResult readKeyboard(uint8_t (&state)[256]) override;
  void readKeyPresses(uint32_t (&presses)[256]) override;
  uint32_t readJoystick(uint32_t id, JoystickReading& out) override;

  HResult createSound(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                      uint32_t& handle) override;
  HResult playSound(uint32_t handle) override;
  void stopSound(uint32_t handle) override;
  void rewindSound(uint32_t handle) override;
  bool soundPlaying(uint32_t handle) override;
  void releaseSound(uint32_t handle) override;
  void pauseSounds(bool paused) override;

  uint32_t loadMusic(const char* path) override;
  bool playMusic(uint32_t handle, int32_t repeats) override;
  bool stopMusic() override;
  void releaseMusic(uint32_t handle) override;

 private:
  static constexpr WindowHandle kWindowHandle = 1;
  struct Sound;

  // Keeps SDL's reason for the last failure and gives false.
  bool keepError();
  // Handles every event waiting, then redraws once if any of them asked for it.
  void pumpEvents();
  void handleEvent(const SDL_Event& event);
  SDL_DisplayMode desktopMode();

  // Full screen, settings and volumes (sdl_window.cpp).
  bool fullScreen() const;
  void setFullScreen(bool full, bool remember = true);
  // Whether a window manager runs that can put the window in full screen; without one (a bare
  // X server) full screen is the window itself moved and sized over the display.
  bool windowManaged();
  // Called at the end of createWindow: places, shows and draws the window.
  void showWindow();
  // Places the window where the settings say, on a display, or centres it.
  void placeWindow();
  // Keeps the window's size and place from a window event while it is not full screen.
  void keepWindowPlace();
  void changeVolume(bool music, int32_t step);
  void applyVolumes();
  void toggleScaling();
  // Writes the settings when they changed, at most twice a second unless now is set.
  void saveSettings(bool now = false);

  // Screenshots and notices (sdl_screenshot.cpp).
  void takeScreenshot();
  void showNotice(const std::string& text);
  // Draws the notice over the window surface (rows already locked and drawn) or the renderer.
  void drawNotice(SDL_Surface* surface, int outWidth, int outHeight);
  bool noticeVisible() const { return !notice_.empty(); }
  // Ends a notice whose second is over, asking for a redraw without it.
  void expireNotice();
  PictureLayout layoutFor(int32_t width, int32_t height) const;

  // Display (sdl_display.cpp).
  bool makeFrameTexture();
  void releaseTextures();
  // The frame enlarged by the layout's whole factors, or the frame itself when that fails.
  SDL_Texture* enlargeFrame(const PictureLayout& layout);
  // Draws the kept frame into the window. Every row is drawn again unless onlyChanged is set,
  // when the window-surface path draws just the rows that differ from the frame it last drew.
  void drawFrame(bool onlyChanged = false);
  // Without a hardware renderer: the frame scaled by hand into the window's own surface.
  void drawToWindowSurface(bool onlyChanged);

  // Keyboard and joysticks (sdl_input.cpp).
  void handleKey(const SDL_KeyboardEvent& key);
  void startJoysticks();
  // Puts devices not yet read into free joystick slots, as gamepads where SDL has a mapping.
  void attachJoysticks();
  void detachJoystick(SDL_JoystickID id);
  void closeJoysticks();

  // Audio (sdl_audio.cpp, sdl_sound.cpp).
  bool openMixer();
  void closeAudio();
  void releaseAllSounds();
  void releaseAllMusic();
  bool haveChannel(int channel);  // the mixer has allocated that channel, growing if need be
  int freeSlot() const;           // the first slot without a sound, -1 when all hold one
  Sound* sound(uint32_t handle);  // none for a handle not naming a live sound

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Set when SDL offered only software rendering: the window surface is drawn directly, which
  // costs a fraction of SDL's general scaling and format conversion per frame.
  bool windowSurface_ = false;
  // What the window-surface path drew last: the frame's size, where, and into which surface.
  int32_t drawnFrameWidth_ = 0;
  int32_t drawnFrameHeight_ = 0;
  SDL_Surface* drawnSurface_ = nullptr;
  int drawnWidth_ = 0;
  int drawnHeight_ = 0;
  std::vector<SDL_Rect> bands_;  // the window rows drawn, as rectangles to send
  PictureLayout drawnLayout_;
  uint32_t drawnFormat_ = 0;
  std::vector<uint32_t> colours_;     // the window's pixel for each RGB565 value
  std::vector<uint8_t> rowChanged_;   // frame rows present found changed since the last draw
  bool videoStarted_ = false;
  bool audioStarted_ = false;
  bool mixerOpen_ = false;
  // Keeps the mix under full scale, run by the mixer on its own thread after every block.
  std::unique_ptr<PeakLimiter> limiter_;
  bool cursorShown_ = true;
  std::string lastError_;

  // Sticky: once the window was closed every screen sees a quit message.
  bool quitting_ = false;
  bool redrawWanted_ = false;

  // Files, and the settings kept in them; the window keeps its size through mode changes.
  SdlFiles files_;
  std::string settingsPath_;
  WindowSettings settings_;
  bool settingsChanged_ = false;
  uint32_t settingsWrittenAt_ = 0;
  bool fullScreenByHand_ = false;
  int windowManager_ = -1;  // -1 not yet known, else whether one runs

  // A line shown over the picture until a tick count (screenshots, volumes).
  std::string notice_;
  uint32_t noticeUntil_ = 0;
  PictureScaler scaler_;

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

  // Keys by SDL scancode, kept from the key events the pump handles.
  static constexpr uint8_t kKeyHeld = 1;
  // A key the backend acted on (Alt+Enter's Enter, F12, a volume key), until released.
  static constexpr uint8_t kKeySwallowed = 2;
  std::array<uint8_t, SDL_NUM_SCANCODES> keys_{};
  uint32_t keyChanges_ = 0;  // presses and releases so far: a change ends waitMessage
  // Each key's presses: by scancode as the events come, the part of them readKeyPresses has
  // counted, and its counts by DirectInput code.
  std::array<uint32_t, SDL_NUM_SCANCODES> presses_{};
  std::array<uint32_t, SDL_NUM_SCANCODES> pressesTaken_{};
  std::array<uint32_t, 256> pressesCounted_{};

  // Joystick 0 and 1: the first two devices attached, each keeping its slot until pulled out.
  struct JoystickSlot {
    SDL_JoystickID id = -1;  // -1: empty
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // set for gamepads SDL has a mapping for
  };
  std::array<JoystickSlot, 2> joysticks_{};
  bool joysticksStarted_ = false;

  // Sounds by handle - 1, each a chunk on the mixer channel of the same number; a released
  // slot (no chunk) is taken by the next sound.
  struct Sound {
    Mix_Chunk* chunk = nullptr;
    bool paused = false;  // stopped part way: a play resumes it
  };
  std::array<Sound, kMaxSounds> sounds_{};
  int channelsAllocated_ = 0;
  bool soundsPaused_ = false;  // every sound held (pauseSounds); a sound played meanwhile too

  // Music pieces by handle - 1 (none once released, and then taken again) and the one last
  // started.
  std::array<Mix_Music*, kMaxMusicPieces> music_{};
  uint32_t musicPlaying_ = 0;
};

}  // namespace platform
