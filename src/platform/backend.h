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
  // Sleeps until a message arrives or the tick count reaches deadline.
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
};

// The installed backend; installing replaces the previous one (not owned).
void installBackend(Backend* backend);
Backend& backend();
bool hasBackend();

}  // namespace platform
