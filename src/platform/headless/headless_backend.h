// A backend with no window: a virtual clock, recorded frames and switches that make devices fail.
// Used by the tests and by the tools; the same calls give the same run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// A presented frame, as RGB565 pixels in rows of width.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A sound or music call the backend carried out, for a listener that mixes what the run played.
struct AudioCall {
  enum class Kind {
    SoundMade,     // handle, format, pcm and bytes: a sound was created
    SoundPlay,     // handle
    SoundStop,     // handle
    SoundRewind,   // handle
    SoundRelease,  // handle
    SoundsPause,
    SoundsResume,
    MusicLoad,  // handle and path: a piece was loaded
    MusicPlay,  // handle and repeats
    MusicStop,
  };
  Kind kind;
  uint32_t handle = 0;
  const WaveFormat* format = nullptr;
  const uint8_t* pcm = nullptr;
  uint32_t bytes = 0;
  const char* path = nullptr;
  int32_t repeats = 0;
};

class HeadlessBackend : public Backend {
 public:
  // What can be made to fail. Codes are the results the failing call gives (kOk: no failure).
  struct Faults {
    bool registerClass = false;
    std::string registerClassReason = "Class registration refused.";
    bool createWindow = false;
    HResult keyboard = kOk;
    HResult sound = kOk;
    bool music = false;
    HResult openDisplay = kOk;
    HResult cooperativeLevel = kOk;
    HResult displayMode = kOk;   // every mode change fails with this
    int32_t failModeWidth = 0;   // when set, only changes to this width fail
    HResult primarySurface = kOk;
    HResult offscreenSurface = kOk;
    HResult keyboardRead = kOk;  // every keyboard read fails with this
    HResult createSound = kOk;
    HResult playSound = kOk;
    bool playMusic = false;
    bool stopMusic = false;
  };

  HeadlessBackend() = default;

  Faults faults;
  // Called after each presented frame is kept (tests and tools that follow a run frame by frame).
  std::function<void(const Frame&)> onPresent;
  // Whether a present copies the picture into lastFrame() (a tool that looks at no picture
  // turns it off; presents are still counted and onPresent still called, with the last copy).
  bool capturePictures = true;
  // Called at each keyboard read with the tick it reads at (tests that act in the middle of a
  // wait for a key, where no frame is presented).
  std::function<void(uint32_t)> onKeyboardRead;
  // Called after each sound or music call that succeeded, in the order the program made them.
  std::function<void(const AudioCall&)> onAudio;

  // Scripting: a key held from one tick until another (exclusive).
  void holdKey(uint8_t code, uint32_t from, uint32_t until);
  // Ends every hold of a key that covers the tick at that tick.
  void releaseKey(uint8_t code, uint32_t at);
  // A joystick attached from one tick until another, in a given position.
  void holdJoystick(uint32_t id, const JoystickReading& reading, uint32_t from, uint32_t until);
  // Ends every position of a joystick that covers the tick at that tick.
  void releaseJoystick(uint32_t id, uint32_t at);
  // An "until" that never comes in a run.
  static constexpr uint32_t kForever = 0x7FFFFFFF;
  // Every keyboard read moves the clock on by this much, so polling loops get somewhere.
  static constexpr uint32_t kKeyboardReadMs = 1;

  // Scripting: a quit message with the exit code once the clock reaches atTick.
  void postQuit(int32_t exitCode, uint32_t atTick = 0);
  // Time spent by waits and frames so far; the clock starts at startTick.
  void setClock(uint32_t tick) { now_ = tick; }
  void advance(uint32_t ms) { now_ += ms; }

  // What the program did.
  int32_t framesPresented() const { return framesPresented_; }
  const Frame& lastFrame() const { return lastFrame_; }
  int32_t modeWidth() const { return modeWidth_; }
  int32_t modeHeight() const { return modeHeight_; }
  int32_t modeBits() const { return modeBits_; }
  bool displayOpen() const { return displayOpen_; }
  bool windowExists() const { return window_ != 0; }
  bool cursorShown() const { return cursorShown_; }
  const std::vector<std::string>& messageBoxes() const { return messageBoxes_; }
  const std::vector<uint32_t>& timers() const { return timers_; }
  // The calls the program made, in order, one word each ("window", "keyboard", "mode 320x200").
  const std::vector<std::string>& journal() const { return journal_; }
  // Sounds: how many are loaded, how often one was started, and its length in milliseconds.
  int32_t soundsLoaded() const;
  int32_t soundStarts(uint32_t handle) const;
  uint32_t soundLengthMs(uint32_t handle) const;
  // Where a sound is in milliseconds: how far the current play got (held while sounds are
  // paused), or where a stopped one goes on from; 0 for no sound.
  uint32_t soundPositionMs(uint32_t handle) const;
  bool soundsPaused() const { return soundsPaused_; }
  // The music piece last played and not stopped since (0 for none).
  uint32_t musicPlaying() const { return musicPlaying_; }
  int32_t keyboardReads() const { return keyboardReads_; }
  // The most keyboard reads made one straight after another, with no wait between them: a loop
  // that polls the keyboard without resting shows here as a long run.
  int32_t longestReadRun() const { return longestReadRun_; }

  bool registerWindowClass(const char* className) override;
  WindowHandle createWindow(const char* className, const char* title) override;
  int32_t desktopWidth() override { return 1024; }
  int32_t desktopHeight() override { return 768; }
  void showCursor(bool show) override;
  uint32_t setTimer(WindowHandle window, uint32_t id, uint32_t intervalMs) override;
  std::string lastErrorText() override { return lastError_; }
  void messageBox(const char* text, const char* caption) override;

  uint32_t tickCount() override { return now_; }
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
  // Every scripted hold that has begun is a press, however short and even when no read saw it.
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
  struct Pending {
    uint32_t at;
    Message message;
  };
  bool due(const Pending& p) const { return int32_t(now_ - p.at) >= 0; }

  struct HeldKey {
    uint8_t code;
    uint32_t from, until;
  };
  struct HeldJoystick {
    uint32_t id;
    JoystickReading reading;
    uint32_t from, until;
  };
  struct Sound {
    bool live = false;
    uint32_t lengthMs = 0;
    uint32_t positionMs = 0;  // where a play goes on from
    bool playing = false;
    uint32_t startedAt = 0;   // the tick of position 0 of the current play
    int32_t starts = 0;
  };
  bool within(uint32_t from, uint32_t until) const {
    return int32_t(now_ - from) >= 0 && int32_t(now_ - until) < 0;
  }
  Sound* sound(uint32_t handle);
  void settle(Sound& s);  // ends a play whose time is up
  // The sounds' clock: the tick they were paused at while paused, else the clock.
  uint32_t soundNow() const { return soundsPaused_ ? pausedAt_ : now_; }
  void tell(const AudioCall& call) const {
    if (onAudio) onAudio(call);
  }

  std::vector<HeldKey> keys_;
  std::vector<HeldJoystick> joysticks_;
  std::vector<Sound> sounds_;  // handle - 1, at most kMaxSounds
  bool soundsPaused_ = false;
  uint32_t pausedAt_ = 0;
  int32_t musicLoaded_ = 0;
  uint32_t musicPlaying_ = 0;
  int32_t keyboardReads_ = 0;
  int32_t readRun_ = 0;
  int32_t longestReadRun_ = 0;
  uint32_t now_ = 0;
  std::deque<Pending> pending_;
  WindowHandle window_ = 0;
  bool cursorShown_ = true;
  bool displayOpen_ = false;
  int32_t modeWidth_ = 0;
  int32_t modeHeight_ = 0;
  int32_t modeBits_ = 0;
  int32_t framesPresented_ = 0;
  Frame lastFrame_;
  std::string lastError_;
  std::vector<std::string> messageBoxes_;
  std::vector<uint32_t> timers_;
  std::vector<std::string> journal_;
};

}  // namespace platform
