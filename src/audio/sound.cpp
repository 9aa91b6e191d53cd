// The sound device over the backend, and the wave loader and player.
#include "audio/sound.h"

#include "audio/wave_file.h"
#include "platform/backend.h"
#include "shell/error_log.h"

Sound sound = {};
bool& soundDisabled = sound.soundDisabled;

bool DSInit() {
  HResult r = platform::backend().openSound();
  if (r != kOk) {
    LogError("DSInit Returned:");
    LogError("DirectSoundCreate Failed.");
    LogDSResult(r);
    soundDisabled = true;
    return false;
  }
  // The backend mixes to its own output, so the primary buffer comes with the device.
  sound.directSound = true;
  sound.primaryBuffer = true;
  soundDisabled = false;
  return true;
}

void DSShutdown() {
  if (!sound.directSound) return;
  sound.primaryBuffer = false;
  sound.directSound = false;
}

namespace {

platform::SoundBuffer* loadFailed(const char* reason, const char* path) {
  LogError("DSLoadWave Returned:");
  LogError(reason);
  LogError(path);
  return nullptr;
}

}  // namespace

platform::SoundBuffer* DSLoadWave(const char* path) {
  if (soundDisabled) return nullptr;
  WaveData wave;
  if (const char* reason = readWaveFile(path, wave)) return loadFailed(reason, path);
  platform::SoundBuffer* buffer = nullptr;
  HResult r = platform::SoundBuffer::create(wave.format, wave.pcm.data(), uint32_t(wave.pcm.size()),
                                            &buffer);
  if (r != kOk) return loadFailed("Could not create sound buffer:", path);
  return buffer;
}

bool DSPlayWave(platform::SoundBuffer* buffer, uint32_t reserved, uint32_t priority,
                uint32_t flags) {
  if (soundDisabled || buffer == nullptr) return true;
  uint32_t status = 0;
  // A sound asked for again while it plays starts over instead of layering a second copy.
  if (buffer->GetStatus(&status) == kOk && status == platform::DSBSTATUS_PLAYING) {
    buffer->Stop();
    buffer->SetCurrentPosition(0);
  }
  HResult r = buffer->Play(reserved, priority, flags);
  if (r != kOk) {
    LogError("DSPlayWave Returned:");
    LogError("Couldn't Play Wave:");
    LogDSResult(r);
    return false;
  }
  return true;
}

void DSPauseSounds(bool paused) {
  if (soundDisabled) return;
  platform::SoundBuffer::PauseAll(paused);
}
