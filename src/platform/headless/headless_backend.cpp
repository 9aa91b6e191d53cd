// The headless backend: everything happens in virtual time and is recorded.
#include "platform/headless/headless_backend.h"

#include <cstring>

#include "platform/surface.h"

namespace platform {

void HeadlessBackend::postQuit(int32_t exitCode, uint32_t atTick) {
  pending_.push_back({atTick, {MessageKind::Quit, exitCode}});
}

bool HeadlessBackend::registerWindowClass(const char* className) {
  journal_.push_back(std::string("class ") + className);
  if (faults.registerClass) {
    lastError_ = faults.registerClassReason;
    return false;
  }
  return true;
}

WindowHandle HeadlessBackend::createWindow(const char*, const char* title) {
  journal_.push_back(std::string("window ") + title);
  if (faults.createWindow) {
    lastError_ = "Window creation refused.";
    return 0;
  }
  window_ = 1;
  return window_;
}

void HeadlessBackend::showCursor(bool show) { cursorShown_ = show; }

uint32_t HeadlessBackend::setTimer(WindowHandle, uint32_t id, uint32_t intervalMs) {
  timers_.push_back(intervalMs);
  return id;
}

void HeadlessBackend::messageBox(const char* text, const char* caption) {
  messageBoxes_.push_back(std::string(caption) + ": " + text);
}

bool HeadlessBackend::peekMessage() { return !pending_.empty() && due(pending_.front()); }

Message HeadlessBackend::getMessage() {
  // With nothing due a real queue would block until something comes: jump to it.
  if (pending_.empty()) return {MessageKind::None, 0};
  if (!due(pending_.front())) now_ = pending_.front().at;
  Message m = pending_.front().message;
  // A quit message stays, as a closed window keeps asking every screen to end.
  if (m.kind != MessageKind::Quit) pending_.pop_front();
  return m;
}

void HeadlessBackend::waitMessage(uint32_t deadline) {
  if (peekMessage()) return;
  uint32_t until = deadline;
  if (!pending_.empty() && int32_t(pending_.front().at - until) < 0) until = pending_.front().at;
  if (int32_t(until - now_) > 0) now_ = until;
}

HResult HeadlessBackend::openDisplay() {
  journal_.push_back("display");
  if (faults.openDisplay != kOk) return faults.openDisplay;
  displayOpen_ = true;
  return kOk;
}

HResult HeadlessBackend::setCooperativeLevel(WindowHandle window, uint32_t) {
  if (faults.cooperativeLevel != kOk) return faults.cooperativeLevel;
  return window != 0 && window == window_ ? kOk : DDERR_INVALIDPARAMS;
}

HResult HeadlessBackend::setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  journal_.push_back("mode " + std::to_string(width) + "x" + std::to_string(height));
  if (faults.displayMode != kOk && (faults.failModeWidth == 0 || faults.failModeWidth == width))
    return faults.displayMode;
  if (bitsPerPixel != 16 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
    return DDERR_INVALIDMODE;
  modeWidth_ = width;
  modeHeight_ = height;
  modeBits_ = bitsPerPixel;
  return kOk;
}

void HeadlessBackend::restoreDisplayMode() {
  journal_.push_back("restore mode");
  modeWidth_ = modeHeight_ = modeBits_ = 0;
}

void HeadlessBackend::closeDisplay() {
  journal_.push_back("close display");
  displayOpen_ = false;
}

HResult HeadlessBackend::allowSurface(uint32_t, uint32_t, uint32_t caps) {
  return (caps & DDSCAPS_PRIMARYSURFACE) ? faults.primarySurface : faults.offscreenSurface;
}

void HeadlessBackend::present(const Surface& front) {
  ++framesPresented_;
  lastFrame_.width = front.width();
  lastFrame_.height = front.height();
  lastFrame_.pixels.resize(size_t(front.width()) * size_t(front.height()));
  for (int32_t y = 0; y < front.height(); ++y)
    std::memcpy(&lastFrame_.pixels[size_t(y) * size_t(front.width())], front.row(y),
                size_t(front.width()) * 2);
}

HResult HeadlessBackend::openKeyboard() {
  journal_.push_back("keyboard");
  return faults.keyboard;
}

HResult HeadlessBackend::openSound() {
  journal_.push_back("sound");
  return faults.sound;
}

bool HeadlessBackend::openMusic() {
  journal_.push_back("music");
  return !faults.music;
}

}  // namespace platform
