// The headless backend: everything happens in virtual time and is recorded.
#include "platform/headless/headless_backend.h"

#include <cstdio>
#include <cstring>

#include "platform/hang_up.h"
#include "platform/sound_buffer.h"
#include "platform/surface.h"

namespace platform {

// Plays the machine for a program run without one: now_ is a virtual clock that message waits and
// keyboard reads push forward, and scripted quits, key holds and joystick holds take effect as it
// reaches their ticks. Sounds are kept as timings, a start tick and a length, and nothing runs in
// the background, so a finished play is noticed when settle next looks at it. Setting a member of
// faults makes the matching call fail, and journal_ notes many calls in order, even ones that then
// fail.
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

bool HeadlessBackend::peekMessage() {
  // A hang-up (when the program takes them) is the window closed, now.
  if (takeHangUp()) pending_.push_front({now_, {MessageKind::Quit, 0}});
  return !pending_.empty() && due(pending_.front());
}

Message HeadlessBackend::getMessage() {
  // With nothing due a real queue would block until something comes: jump to it.
  if (pending_.empty()) return {MessageKind::None, 0};
  // With a quit posted for tick 500 and the clock at 200, the clock becomes 500 and the quit is
  // returned at once.
  if (!due(pending_.front())) now_ = pending_.front().at;
  Message m = pending_.front().message;
  // A quit message stays, as a closed window keeps asking every screen to end.
  if (m.kind != MessageKind::Quit) pending_.pop_front();
  return m;
}

void HeadlessBackend::waitMessage(uint32_t deadline) {
  readRun_ = 0;
  if (peekMessage()) return;
  // From here until only moves earlier: at tick 100 with deadline 150 and a key held from 120 to
  // 130, this wait stops at 120 and the next at 130.
  uint32_t until = deadline;
  if (!pending_.empty() && int32_t(pending_.front().at - until) < 0) until = pending_.front().at;
  // A scripted key that goes down or up ends the wait there, as a real key's event would.
  for (const HeldKey& k : keys_)
    for (uint32_t at : {k.from, k.until})
      if (int32_t(at - now_) > 0 && int32_t(at - until) < 0) until = at;
  // A deadline already passed leaves the clock where it is.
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
  // Window 0 is refused by itself, as it would otherwise match a window_ that is still 0.
  return window != 0 && window == window_ ? kOk : DDERR_INVALIDPARAMS;
}

HResult HeadlessBackend::setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  journal_.push_back("mode " + std::to_string(width) + "x" + std::to_string(height));
  // A failModeWidth of 0 fails every mode; otherwise only that width fails, so a fallback to
  // another width can still succeed.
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
  if (!capturePictures) {
    if (onPresent) onPresent(lastFrame_);
    return;
  }
  lastFrame_.width = front.width();
  lastFrame_.height = front.height();
  lastFrame_.pixels.resize(size_t(front.width()) * size_t(front.height()));
  // Copied row by row, because surface rows are reached through row(y) while lastFrame_ packs them
  // without gaps, two bytes a pixel.
  for (int32_t y = 0; y < front.height(); ++y)
    std::memcpy(&lastFrame_.pixels[size_t(y) * size_t(front.width())], front.row(y),
                size_t(front.width()) * 2);
  if (onPresent) onPresent(lastFrame_);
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

namespace platform {

void HeadlessBackend::holdKey(uint8_t code, uint32_t from, uint32_t until) {
  keys_.push_back({code, from, until});
}

void HeadlessBackend::holdJoystick(uint32_t id, const JoystickReading& reading, uint32_t from,
                                   uint32_t until) {
  joysticks_.push_back({id, reading, from, until});
}

// Shortens just the holds in force at that tick: releasing at 150 turns 100 to 200 into 100 to 150
// and leaves one starting at 300 alone. Releasing at the start tick leaves an empty hold, which
// readKeyPresses does not count.
void HeadlessBackend::releaseKey(uint8_t code, uint32_t at) {
  for (HeldKey& k : keys_)
    if (k.code == code && int32_t(at - k.from) >= 0 && int32_t(k.until - at) > 0) k.until = at;
}

void HeadlessBackend::releaseJoystick(uint32_t id, uint32_t at) {
  for (HeldJoystick& j : joysticks_)
    if (j.id == id && int32_t(at - j.from) >= 0 && int32_t(j.until - at) > 0) j.until = at;
}

HResult HeadlessBackend::readKeyboard(uint8_t (&state)[256]) {
  ++keyboardReads_;
  if (++readRun_ > longestReadRun_) longestReadRun_ = readRun_;
  now_ += kKeyboardReadMs;
  // The hook runs before the holds are looked at, so a key it holds or releases at this tick shows
  // in this very read.
  if (onKeyboardRead) onKeyboardRead(now_);
  if (faults.keyboardRead != kOk) return faults.keyboardRead;
  std::memset(state, 0, sizeof state);
  for (const HeldKey& k : keys_)
    if (within(k.from, k.until)) state[k.code] = 0x80;
  return kOk;
}

// Counts holds begun by now, ended or not, so a tap from 100 to 110 raises the count between reads
// at 90 and 120 though neither snapshot shows it.
void HeadlessBackend::readKeyPresses(uint32_t (&presses)[256]) {
  std::memset(presses, 0, sizeof presses);
  for (const HeldKey& k : keys_)
    if (int32_t(now_ - k.from) >= 0 && int32_t(k.until - k.from) > 0) ++presses[k.code];
}

uint32_t HeadlessBackend::readJoystick(uint32_t id, JoystickReading& out) {
  if (id > 1) return JOYERR_PARMS;
  for (const HeldJoystick& j : joysticks_) {
    if (j.id == id && within(j.from, j.until)) {
      out = j.reading;
      return 0;
    }
  }
  return JOYERR_UNPLUGGED;
}

HeadlessBackend::Sound* HeadlessBackend::sound(uint32_t handle) {
  // Handles are slot numbers plus one, so 1 is sounds_[0]; a released handle gives null until its
  // slot is taken again.
  if (handle == 0 || handle > sounds_.size() || !sounds_[handle - 1].live) return nullptr;
  return &sounds_[handle - 1];
}

// Ends a play whose time is up and puts it back at its start: a 500 ms sound started at 1000 is
// over at 1500. The unsigned subtraction stays right when the clock wraps in between.
void HeadlessBackend::settle(Sound& s) {
  if (s.playing && soundNow() - s.startedAt >= s.lengthMs) {
    s.playing = false;
    s.positionMs = 0;
  }
}

HResult HeadlessBackend::createSound(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                                     uint32_t& handle) {
  handle = 0;
  if (faults.createSound != kOk) return faults.createSound;
  if (!SoundFormatProblem(format, bytes).empty()) return DSERR_BADFORMAT;
  // A released slot is taken again, as the game's own backend does.
  size_t slot = 0;
  while (slot < sounds_.size() && sounds_[slot].live) ++slot;
  // The scan stops at the first free slot, so reaching kMaxSounds means all are live; checking
  // before the table grows keeps it within that limit.
  if (slot == kMaxSounds) return kErrOutOfMemory;
  if (slot == sounds_.size()) sounds_.emplace_back();
  Sound& s = sounds_[slot];
  s = Sound();
  s.live = true;
  // Whole milliseconds, rounded down: 22050 bytes at 44100 a second give 500. The product needs 64
  // bits, since it passes 32 bits beyond about 4.29 million bytes.
  s.lengthMs = uint32_t(uint64_t(bytes) * 1000 / format.avgBytesPerSec);
  handle = uint32_t(slot) + 1;
  AudioCall made{AudioCall::Kind::SoundMade, handle};
  made.format = &format;
  made.pcm = pcm;
  made.bytes = bytes;
  tell(made);
  return kOk;
}

HResult HeadlessBackend::playSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return 0x88780032;  // invalid call
  if (faults.playSound != kOk) return faults.playSound;
  settle(*s);
  if (!s->playing) {
    s->playing = true;
    // Backdated by the held position: resumed at tick 1000 from 300 ms, the sound counts as
    // started at 700, so its elapsed time goes on from 300.
    s->startedAt = soundNow() - s->positionMs;
    ++s->starts;
  }
  tell({AudioCall::Kind::SoundPlay, handle});
  return kOk;
}

void HeadlessBackend::stopSound(uint32_t handle) {
  if (Sound* s = sound(handle)) {
    // Settled first, or a play that ran out would be stored with a position past its end instead
    // of at the start.
    settle(*s);
    if (s->playing) s->positionMs = soundNow() - s->startedAt;
    s->playing = false;
    tell({AudioCall::Kind::SoundStop, handle});
  }
}

void HeadlessBackend::rewindSound(uint32_t handle) {
  if (Sound* s = sound(handle)) {
    s->positionMs = 0;
    if (s->playing) s->startedAt = soundNow();
    tell({AudioCall::Kind::SoundRewind, handle});
  }
}

bool HeadlessBackend::soundPlaying(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return false;
  settle(*s);
  return s->playing;
}

void HeadlessBackend::releaseSound(uint32_t handle) {
  if (Sound* s = sound(handle)) {
    *s = Sound();
    tell({AudioCall::Kind::SoundRelease, handle});
  }
}

void HeadlessBackend::pauseSounds(bool paused) {
  // A second pause must not move pausedAt_, or the time already held would be missing from the
  // shift made on resuming.
  if (paused == soundsPaused_) return;
  journal_.push_back(paused ? "sounds pause" : "sounds resume");
  if (paused) {
    for (Sound& s : sounds_) settle(s);
    // Resuming shifts start ticks by the length of the pause: a play started at 1000, paused at
    // 1300 and resumed at 2000 counts as started at 1700, so it still stands at 300.
    pausedAt_ = now_;
  } else {
    // Every play goes on from where it was held.
    for (Sound& s : sounds_)
      if (s.playing) s.startedAt += now_ - pausedAt_;
  }
  soundsPaused_ = paused;
  tell({paused ? AudioCall::Kind::SoundsPause : AudioCall::Kind::SoundsResume});
}

int32_t HeadlessBackend::soundsLoaded() const {
  int32_t n = 0;
  for (const Sound& s : sounds_) n += s.live;
  return n;
}

int32_t HeadlessBackend::soundStarts(uint32_t handle) const {
  return handle == 0 || handle > sounds_.size() ? 0 : sounds_[handle - 1].starts;
}

uint32_t HeadlessBackend::soundLengthMs(uint32_t handle) const {
  return handle == 0 || handle > sounds_.size() ? 0 : sounds_[handle - 1].lengthMs;
}

// Works out what settle would leave without storing it, as this method is const.
uint32_t HeadlessBackend::soundPositionMs(uint32_t handle) const {
  if (handle == 0 || handle > sounds_.size()) return 0;
  const Sound& s = sounds_[handle - 1];
  if (!s.playing) return s.positionMs;
  const uint32_t at = soundNow() - s.startedAt;
  // A play whose time is up has ended at the start, as soundPlaying finds it.
  return at >= s.lengthMs ? 0 : at;
}

uint32_t HeadlessBackend::loadMusic(const char* path) {
  journal_.push_back(std::string("music load ") + path);
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  char magic[4] = {};
  size_t n = std::fread(magic, 1, 4, f);
  std::fclose(f);
  // Only the four-byte tag that opens a standard MIDI file is checked; a file shorter than that
  // fails too.
  if (n != 4 || std::memcmp(magic, "MThd", 4) != 0) return 0;
  // Music handles count up with each successful load, and releasing a piece does not give its
  // number back.
  AudioCall loaded{AudioCall::Kind::MusicLoad, uint32_t(++musicLoaded_)};
  loaded.path = path;
  tell(loaded);
  return loaded.handle;
}

bool HeadlessBackend::playMusic(uint32_t handle, int32_t repeats) {
  journal_.push_back("music play " + std::to_string(handle) + " repeats " +
                     std::to_string(repeats));
  if (faults.playMusic) return false;
  musicPlaying_ = handle;
  AudioCall play{AudioCall::Kind::MusicPlay, handle};
  play.repeats = repeats;
  tell(play);
  return true;
}

bool HeadlessBackend::stopMusic() {
  journal_.push_back("music stop");
  if (faults.stopMusic) return false;
  musicPlaying_ = 0;
  tell({AudioCall::Kind::MusicStop});
  return true;
}

void HeadlessBackend::releaseMusic(uint32_t handle) {
  journal_.push_back("music release " + std::to_string(handle));
  if (musicPlaying_ == handle) musicPlaying_ = 0;
}

}  // namespace platform
