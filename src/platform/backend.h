// The one interface to the machine: window, messages, time and display modes.
// One backend is installed at start-up; the platform layer and the game call it through backend().
#pragma once

#include <cstdint>
#include <string>

#include "platform/result_codes.h"

namespace platform {

class Surface;

using WindowHandle = uint32_t;  // 0 is no window

enum class MessageKind { None, Quit, Timer, Other };

// A joystick's position and buttons.
struct JoystickReading {
  uint32_t x = 0x7FFF;
  uint32_t y = 0x7FFF;
  uint32_t buttons = 0;
};
constexpr uint32_t JOYERR_PARMS = 165;
constexpr uint32_t JOYERR_UNPLUGGED = 167;

// The layout of PCM sound data.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// Sounds and music pieces a backend holds at once (a battle holds about 50 sounds and one
// piece): their tables never grow past these, however long the game runs.
constexpr uint32_t kMaxSounds = 256;
constexpr uint32_t kMaxMusicPieces = 16;

struct Message {
  MessageKind kind = MessageKind::None;
  int32_t param = 0;  // the exit code of a quit message
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Window class and window. registerWindowClass false leaves a reason in lastErrorText.
  virtual bool registerWindowClass(const char* className) = 0;
  virtual WindowHandle createWindow(const char* className, const char* title) = 0;
  virtual int32_t desktopWidth() = 0;
  virtual int32_t desktopHeight() = 0;
  virtual void showCursor(bool show) = 0;
  virtual uint32_t setTimer(WindowHandle window, uint32_t id, uint32_t intervalMs) = 0;
  virtual std::string lastErrorText() = 0;
  virtual void messageBox(const char* text, const char* caption) = 0;

  // Milliseconds since some start; wraps around like a 32-bit tick count.
  virtual uint32_t tickCount() = 0;
  // Whether a message waits, without taking it.
  virtual bool peekMessage() = 0;
  // Takes the next message (Quit once the window was closed, and from then on).
  virtual Message getMessage() = 0;
  // Sleeps until a message arrives, a key is pressed or let go, or the tick count reaches
  // deadline. Callers that want the whole wait wait again.
  virtual void waitMessage(uint32_t deadline) = 0;

  // Display device: open, exclusive use, modes, and showing the front surface.
  virtual HResult openDisplay() = 0;
  virtual HResult setCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
  virtual HResult setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
  virtual void restoreDisplayMode() = 0;
  virtual void closeDisplay() = 0;
  // Asked before a surface is made, so a backend can refuse one (DD_OK to allow).
  virtual HResult allowSurface(uint32_t width, uint32_t height, uint32_t caps) = 0;
  virtual void present(const Surface& front) = 0;

  // The other devices the program opens at start-up, in this order after the window.
  // Keyboard and sound give kOk or the failing result code; music gives whether it plays.
  virtual HResult openKeyboard() = 0;
  virtual HResult openSound() = 0;
  virtual bool openMusic() = 0;

  // Keyboard: the whole snapshot, 256 bytes indexed by DirectInput key code, bit 7 set while a
  // key is held. kOk, or the read's failure code (the snapshot is then left alone).
  virtual HResult readKeyboard(uint8_t (&state)[256]) = 0;
  // Keyboard: how often each key went down so far, by DirectInput key code (counts that wrap
  // around; a key's repeats do not count). A key pressed and let go again between two reads
  // shows here and nowhere else. A backend that cannot tell gives 0 for all.
  virtual void readKeyPresses(uint32_t (&presses)[256]);
  // Joystick 0 or 1: position 0..65535 on each axis (small is left and up) and buttons 1 to 6
  // in bits 0 to 5 (a gamepad's Start and Back too, as buttons 7 and 8 in bits 6 and 7). 0, or a
  // joystick error code when there is no such joystick.
  virtual uint32_t readJoystick(uint32_t id, JoystickReading& out) = 0;

  // Sounds: PCM data handed over once; a handle names it until released (0 is no sound). A
  // released sound's handle is given to a later one; with kMaxSounds live, creation fails.
  virtual HResult createSound(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                              uint32_t& handle) = 0;
  // Plays once from the current position (the start after it ended or was rewound).
  virtual HResult playSound(uint32_t handle) = 0;
  // Stops where it is; a later play goes on from there unless rewound.
  virtual void stopSound(uint32_t handle) = 0;
  virtual void rewindSound(uint32_t handle) = 0;
  virtual bool soundPlaying(uint32_t handle) = 0;
  virtual void releaseSound(uint32_t handle) = 0;
  // Every sound at once, music left alone: paused, each playing sound holds where it is and
  // still counts as playing (one played meanwhile starts held); resumed, they go on from there.
  // A sound stopped on its own stays stopped. Pausing twice is pausing once.
  virtual void pauseSounds(bool paused) = 0;

  // Music: a standard MIDI file (host path) loaded as a piece; 0 when it cannot be read.
  virtual uint32_t loadMusic(const char* path) = 0;
  // Replaces whatever plays with the piece, played 1 + repeats times.
  virtual bool playMusic(uint32_t handle, int32_t repeats) = 0;
  virtual bool stopMusic() = 0;
  virtual void releaseMusic(uint32_t handle) = 0;
};

// The installed backend; installing replaces the previous one (not owned).
void installBackend(Backend* backend);
Backend& backend();
bool hasBackend();

}  // namespace platform
