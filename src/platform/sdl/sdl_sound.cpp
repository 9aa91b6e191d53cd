// The SDL backend's sounds: PCM converted once to the mixer's format, each on its own channel.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/mixer_format.h"
#include "platform/sdl/sdl_backend_impl.h"
#include "platform/sound_buffer.h"

namespace platform {

namespace {

// Sound slot n plays on mixer channel n.
int channelOf(uint32_t handle) {
  return int(handle) - 1;
}

// The PCM data in the mixer's format, in memory from SDL_malloc; none when conversion fails.
Uint8* convertToMixer(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                      uint32_t& converted) {
  int rate = 0;
  int channels = 0;
  Uint16 to = 0;
  if (Mix_QuerySpec(&rate, &to, &channels) == 0 || to != AUDIO_S16SYS) return nullptr;
  std::vector<uint8_t> samples;
  if (!ConvertSoundForMix(format, pcm, bytes, rate, channels, samples)) return nullptr;
  Uint8* out = static_cast<Uint8*>(SDL_malloc(std::max<size_t>(samples.size(), 1)));
  if (out == nullptr) return nullptr;
  if (!samples.empty()) SDL_memcpy(out, samples.data(), samples.size());
  converted = uint32_t(samples.size());
  return out;
}

}  // namespace

bool SdlBackend::haveChannel(int channel) {
  if (channel < channelsAllocated_) return true;
  // Grown in steps, up to one channel a slot: a fighter's sound bank arrives one at a time.
  const int wanted = std::min(int(kMaxSounds), std::max({16, channelsAllocated_ * 2, channel + 1}));
  if (Mix_AllocateChannels(wanted) != wanted) return false;
  channelsAllocated_ = wanted;
  return true;
}

HResult SdlBackend::createSound(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes,
                                uint32_t& handle) {
  handle = 0;
  if (!mixerOpen_) return DSERR_UNINITIALIZED;
  if (!SoundFormatProblem(format, bytes).empty()) return DSERR_BADFORMAT;
  if (pcm == nullptr) return kErrInvalidArg;
  uint32_t converted = 0;
  Uint8* data = convertToMixer(format, pcm, bytes, converted);
  if (data == nullptr) return kErrOutOfMemory;
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(data, converted);
  if (chunk == nullptr) {
    SDL_free(data);
    return kErrOutOfMemory;
  }
  // The chunk owns the converted samples from now on: freeing it frees them.
  chunk->allocated = 1;
  const int slot = freeSlot();
  if (slot < 0 || !haveChannel(slot)) {
    if (slot < 0)
      lastError_ = "Every one of the " + std::to_string(kMaxSounds) + " sounds is in use.";
    Mix_FreeChunk(chunk);
    return kErrOutOfMemory;
  }
  sounds_[size_t(slot)] = Sound{chunk, false};
  handle = uint32_t(slot) + 1;
  return kOk;
}

SdlBackend::Sound* SdlBackend::sound(uint32_t handle) {
  if (handle == 0 || handle > sounds_.size() || sounds_[handle - 1].chunk == nullptr) {
    return nullptr;
  }
  return &sounds_[handle - 1];
}

int SdlBackend::freeSlot() const {
  for (size_t i = 0; i < sounds_.size(); ++i)
    if (sounds_[i].chunk == nullptr) return int(i);
  return -1;
}

HResult SdlBackend::playSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return DSERR_INVALIDCALL;
  const int channel = channelOf(handle);
  if (s->paused) {
    s->paused = false;
    // A sound that ran out just as it was stopped has nothing left to resume; while every
    // sound is paused it stays held and goes on with the rest.
    if (Mix_Playing(channel)) {
      if (!soundsPaused_) Mix_Resume(channel);
      return kOk;
    }
  }
  // Still playing: it goes on; played out: it starts again from the beginning.
  if (Mix_Playing(channel) || s->chunk->alen == 0) return kOk;
  if (Mix_PlayChannel(channel, s->chunk, 0) < 0) {
    lastError_ = Mix_GetError();
    return kErrFail;
  }
  if (soundsPaused_) Mix_Pause(channel);
  return kOk;
}

void SdlBackend::stopSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr || s->paused || !Mix_Playing(channelOf(handle))) return;
  // Already held while every sound is paused; marked, it stays stopped when they resume.
  Mix_Pause(channelOf(handle));
  s->paused = true;
}

void SdlBackend::rewindSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return;
  const int channel = channelOf(handle);
  const bool playing = !s->paused && Mix_Playing(channel);
  Mix_HaltChannel(channel);
  s->paused = false;
  if (playing && Mix_PlayChannel(channel, s->chunk, 0) >= 0 && soundsPaused_) Mix_Pause(channel);
}

bool SdlBackend::soundPlaying(uint32_t handle) {
  Sound* s = sound(handle);
  return s != nullptr && !s->paused && Mix_Playing(channelOf(handle));
}

void SdlBackend::pauseSounds(bool paused) {
  if (paused == soundsPaused_ || !mixerOpen_) return;
  soundsPaused_ = paused;
  // Channel by channel: the music plays on, and a sound stopped on its own stays stopped.
  for (uint32_t handle = 1; handle <= sounds_.size(); ++handle) {
    const Sound* s = sound(handle);
    if (s == nullptr || s->paused || !Mix_Playing(channelOf(handle))) continue;
    if (paused)
      Mix_Pause(channelOf(handle));
    else
      Mix_Resume(channelOf(handle));
  }
}

void SdlBackend::releaseSound(uint32_t handle) {
  Sound* s = sound(handle);
  if (s == nullptr) return;
  Mix_HaltChannel(channelOf(handle));
  Mix_FreeChunk(s->chunk);
  *s = Sound{};
}

void SdlBackend::releaseAllSounds() {
  for (uint32_t handle = 1; handle <= sounds_.size(); ++handle) releaseSound(handle);
}

}  // namespace platform
