// Sound buffers over the backend's sounds.
#include "platform/sound_buffer.h"

namespace platform {

namespace {
constexpr HResult kSoundInvalidParam = 0x80070057;
}

std::string SoundFormatProblem(const WaveFormat& format, uint32_t bytes) {
  if (format.formatTag != WAVE_FORMAT_PCM) return "it is not PCM";
  if (format.channels != 1 && format.channels != 2)
    return "it has " + std::to_string(format.channels) + " channels; a sound has 1 or 2";
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
    return "it has " + std::to_string(format.bitsPerSample) + "-bit samples; a sound has 8 or 16";
  if (format.samplesPerSec < kMinSoundRate || format.samplesPerSec > kMaxSoundRate)
    return "it plays " + std::to_string(format.samplesPerSec) +
           " samples a second; a sound plays 100 to 200000";
  // Only zeros are refused here; neither value is compared with the rate, channels or sample size.
  if (format.avgBytesPerSec == 0 || format.blockAlign == 0)
    return "its format gives 0 bytes a second or 0 bytes a sample";
  // The checks above leave a frame of 1, 2 or 4 bytes: 16-bit stereo needs 2 * (16 / 8) = 4, so 3
  // bytes are refused.
  if (bytes < uint32_t(format.channels) * (format.bitsPerSample / 8u))
    return "its data holds no whole sample";
  return "";
}

HResult SoundBuffer::create(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                            SoundBuffer** out) {
  if (out == nullptr) return kSoundInvalidParam;
  *out = nullptr;
  uint32_t handle = 0;
  HResult r = backend().createSound(format, pcm, bytes, handle);
  // The caller's pointer was cleared first, so it stays null on this path.
  if (r != kOk) return r;
  *out = new SoundBuffer(handle);
  return kOk;
}

void SoundBuffer::PauseAll(bool paused) {
  backend().pauseSounds(paused);
}

SoundBuffer::~SoundBuffer() { backend().releaseSound(handle_); }

HResult SoundBuffer::GetStatus(uint32_t* status) {
  if (status == nullptr) return kSoundInvalidParam;
  *status = backend().soundPlaying(handle_) ? DSBSTATUS_PLAYING : 0;
  return kOk;
}

// With the SDL backend a stopped sound resumes where it was held, a playing one goes on
// undisturbed, and one played out starts again.
HResult SoundBuffer::Play(uint32_t reserved, uint32_t priority, uint32_t flags) {
  if (reserved != 0 || priority != 0 || flags != 0) return kSoundInvalidParam;
  return backend().playSound(handle_);
}

// Succeeds even when nothing was playing; the position is kept, so starting over takes
// SetCurrentPosition(0) before Play.
HResult SoundBuffer::Stop() {
  backend().stopSound(handle_);
  return kOk;
}

HResult SoundBuffer::SetCurrentPosition(uint32_t position) {
  if (position != 0) return kSoundInvalidParam;
  // In the SDL backend a playing sound restarts at once, while a stopped one stays silent until
  // Play.
  backend().rewindSound(handle_);
  return kOk;
}

uint32_t SoundBuffer::AddRef() { return ++refs_; }

uint32_t SoundBuffer::Release() {
  // The count is copied out because refs_ is gone once the object deletes itself.
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

}  // namespace platform
