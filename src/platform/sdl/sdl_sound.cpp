// The SDL backend's sounds: PCM converted once to the mixer's format, each on its own channel.
#include <algorithm>
#include <cstdint>

#include "platform/sdl/sdl_backend_impl.h"

namespace platform {

namespace {

// Rates a sound may have; outside them a few bytes could turn into gigabytes once converted.
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;

// The SDL sample format of a PCM layout, or 0 when the mixer cannot take it.
SDL_AudioFormat sampleFormat(const WaveFormat& format) {
  if (format.formatTag != WAVE_FORMAT_PCM) return 0;
  if (format.channels != 1 && format.channels != 2) return 0;
  if (format.samplesPerSec < kMinRate || format.samplesPerSec > kMaxRate) return 0;
  if (format.avgBytesPerSec == 0 || format.blockAlign == 0) return 0;
  if (format.bitsPerSample == 8) return AUDIO_U8;
  if (format.bitsPerSample == 16) return AUDIO_S16LSB;
  return 0;
}

// The PCM data in the mixer's format, in memory from SDL_malloc; none when conversion fails.
// A whole-buffer conversion: SDL's audio streams drop the last few hundred frames they resample.
Uint8* convertToMixer(SDL_AudioFormat from, const WaveFormat& format, const uint8_t* pcm,
                      uint32_t bytes, uint32_t& converted) {
  int rate = 0;
  int channels = 0;
  Uint16 to = 0;
  if (Mix_QuerySpec(&rate, &to, &channels) == 0) return nullptr;
  SDL_AudioCVT cvt;
  const int needed = SDL_BuildAudioCVT(&cvt, from, Uint8(format.channels),
                                       int(format.samplesPerSec), to, Uint8(channels), rate);
  if (needed < 0) return nullptr;
  // A trailing part of a sample frame is not a sound.
  const uint32_t frame = uint32_t(format.channels) * (format.bitsPerSample / 8);
  const uint64_t whole = bytes / frame * frame;
  const uint64_t room = whole * uint64_t(cvt.len_mult);
  if (room > uint64_t(INT32_MAX)) return nullptr;
  Uint8* out = static_cast<Uint8*>(SDL_malloc(size_t(std::max<uint64_t>(room, 1))));
  if (out == nullptr) return nullptr;
  if (whole != 0) SDL_memcpy(out, pcm, size_t(whole));
  cvt.buf = out;
  cvt.len = int(whole);
  cvt.len_cvt = int(whole);
  if (needed == 1 && whole != 0 && SDL_ConvertAudio(&cvt) != 0) {
    SDL_free(out);
    return nullptr;
  }
  converted = uint32_t(cvt.len_cvt);
  return out;
}

}  // namespace

int SdlBackend::takeChannel() {
  if (!freeChannels_.empty()) {
    const int channel = freeChannels_.back();
    freeChannels_.pop_back();
    return channel;
  }
  if (channelsUsed_ == channelsAllocated_) {
    // Grown in steps: a fighter's sound bank arrives one sound at a time.
    const int wanted = std::max(16, channelsAllocated_ * 2);
    if (Mix_AllocateChannels(wanted) != wanted) return -1;
    channelsAllocated_ = wanted;
  }
  return channelsUsed_++;
}

HResult SdlBackend::createSound(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                                uint32_t& handle) {
  handle = 0;
  if (!mixerOpen_) return DSERR_UNINITIALIZED;
  const SDL_AudioFormat from = sampleFormat(format);
  if (from == 0) return DSERR_BADFORMAT;
  if (pcm == nullptr && bytes != 0) return kErrInvalidArg;
  uint32_t converted = 0;
  Uint8* data = convertToMixer(from, format, pcm, bytes, converted);
  if (data == nullptr) return kErrOutOfMemory;
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(data, converted);
  if (chunk == nullptr) {
    SDL_free(data);
    return kErrOutOfMemory;
  }
  // The chunk owns the converted samples from now on: freeing it frees them.
  chunk->allocated = 1;
  const int channel = takeChannel();
  if (channel < 0) {
    Mix_FreeChunk(chunk);
    return kErrOutOfMemory;
  }
  sounds_.push_back(Sound{chunk, channel, false});
  handle = uint32_t(sounds_.size());
  return kOk;
}

SdlBackend::Sound* SdlBackend::sound(uint32_t handle) {
  if (handle == 0 || handle > sounds_.size() || sounds_[handle - 1].chunk == nullptr) {
    return nullptr;
  }
  return &sounds_[handle - 1];
}

HResult SdlBackend::playSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return DSERR_INVALIDCALL;
  if (s->paused) {
    s->paused = false;
    // A sound that ran out just as it was stopped has nothing left to resume.
    if (Mix_Playing(s->channel)) {
      Mix_Resume(s->channel);
      return kOk;
    }
  }
  // Still playing: it goes on; played out: it starts again from the beginning.
  if (Mix_Playing(s->channel) || s->chunk->alen == 0) return kOk;
  if (Mix_PlayChannel(s->channel, s->chunk, 0) < 0) {
    lastError_ = Mix_GetError();
    return kErrFail;
  }
  return kOk;
}

void SdlBackend::stopSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr || s->paused || !Mix_Playing(s->channel)) return;
  Mix_Pause(s->channel);
  s->paused = true;
}

void SdlBackend::rewindSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return;
  const bool playing = !s->paused && Mix_Playing(s->channel);
  Mix_HaltChannel(s->channel);
  s->paused = false;
  if (playing) Mix_PlayChannel(s->channel, s->chunk, 0);
}

bool SdlBackend::soundPlaying(uint32_t handle) {
  Sound* s = sound(handle);
  return s != nullptr && !s->paused && Mix_Playing(s->channel);
}

void SdlBackend::releaseSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return;
  Mix_HaltChannel(s->channel);
  Mix_FreeChunk(s->chunk);
  freeChannels_.push_back(s->channel);
  *s = Sound{};
}

void SdlBackend::releaseAllSounds() {
  for (uint32_t handle = 1; handle <= sounds_.size(); ++handle) releaseSound(handle);
  sounds_.clear();
}

}  // namespace platform
