// The SDL backend's audio: the mixer behind the sound and music devices, and MIDI music.
#include <SDL_mixer.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/mixer_format.h"
#include "platform/sdl/sdl_backend_impl.h"

namespace platform {

namespace {

// The MIDI player finds its soundfont through SDL_SOUNDFONTS; a player's own setting wins.
void chooseSoundFont() {
  const char* set = std::getenv("SDL_SOUNDFONTS");
  if (set != nullptr && *set != '\0') return;
  const std::string found = MidiSoundFont();
  if (!found.empty()) setenv("SDL_SOUNDFONTS", found.c_str(), 1);
}

// The mixer's post-mix hook: the limiter over the block it has just mixed.
void limitMix(void* limiter, Uint8* stream, int bytes) {
  auto* l = static_cast<PeakLimiter*>(limiter);
  l->process(reinterpret_cast<int16_t*>(stream),
             size_t(bytes) / sizeof(int16_t) / size_t(l->channels()));
}

bool mixerPlaysMidi() {
  for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
    if (std::strcmp(Mix_GetMusicDecoder(i), "MIDI") == 0) return true;
  }
  return false;
}

}  // namespace

bool SdlBackend::openMixer() {
  if (mixerOpen_) return true;
  if (!audioStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return keepError();
    audioStarted_ = true;
  }
  if (Mix_OpenAudio(kMixRate, AUDIO_S16SYS, kMixChannels, kMixBlockFrames) != 0) {
    keepError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    return false;
  }
  mixerOpen_ = true;
  // The mixer sums the music and the sounds with saturation and hands the sum to the limiter,
  // which keeps it off full scale (the content's levels keep the sum itself from saturating).
  // Only 16-bit mixes are limited.
  int rate = 0;
  int channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 1 && format == AUDIO_S16SYS) {
    limiter_ = std::make_unique<PeakLimiter>(rate, channels);
    Mix_SetPostMix(limitMix, limiter_.get());
  }
  channelsAllocated_ = Mix_AllocateChannels(-1);
  applyVolumes();
  return true;
}

void SdlBackend::closeAudio() {
  if (mixerOpen_) {
    releaseAllMusic();
    releaseAllSounds();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    limiter_.reset();
    Mix_Quit();
    mixerOpen_ = false;
    soundsPaused_ = false;
  }
  if (audioStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }
}

HResult SdlBackend::openSound() {
  return openMixer() ? kOk : DSERR_NODRIVER;
}

bool SdlBackend::openMusic() {
  if (!openMixer()) return false;
  chooseSoundFont();
  // The MIDI player is loaded on request; without it the mixer lists no MIDI decoder.
  if ((Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) == 0) return keepError();
  if (mixerPlaysMidi()) return true;
  lastError_ = "The mixer has no MIDI player.";
  return false;
}

uint32_t SdlBackend::loadMusic(const char* path) {
  if (!mixerOpen_ || path == nullptr) return 0;
  size_t slot = 0;
  while (slot < music_.size() && music_[slot] != nullptr) ++slot;
  if (slot == music_.size()) {
    lastError_ = "Every one of the " + std::to_string(kMaxMusicPieces) + " music pieces is in use.";
    return 0;
  }
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (file == nullptr) {
    keepError();
    return 0;
  }
  // Only standard MIDI files: the mixer would also take a wave or an Ogg file as music.
  char magic[4] = {};
  if (SDL_RWread(file, magic, 1, sizeof magic) != sizeof magic ||
      std::memcmp(magic, "MThd", sizeof magic) != 0 || SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
    SDL_RWclose(file);
    lastError_ = std::string("Not a standard MIDI file: ") + path;
    return 0;
  }
  // The piece owns the file from here on, and closes it also when it cannot be loaded.
  Mix_Music* music = Mix_LoadMUSType_RW(file, MUS_MID, SDL_TRUE);
  if (music == nullptr) {
    keepError();
    return 0;
  }
  music_[slot] = music;
  return uint32_t(slot) + 1;
}

bool SdlBackend::playMusic(uint32_t handle, int32_t repeats) {
  if (handle == 0 || handle > music_.size() || music_[handle - 1] == nullptr) return false;
  // SDL_mixer 2 takes loops as the number of plays, 0 meaning 1 as well; -1 would be forever.
  const int plays = repeats <= 0 ? 1 : repeats >= INT_MAX - 1 ? INT_MAX : int(repeats) + 1;
  if (Mix_PlayMusic(music_[handle - 1], plays) != 0) return keepError();
  musicPlaying_ = handle;
  return true;
}

bool SdlBackend::stopMusic() {
  if (mixerOpen_) Mix_HaltMusic();
  musicPlaying_ = 0;
  return true;
}

void SdlBackend::releaseMusic(uint32_t handle) {
  if (handle == 0 || handle > music_.size() || music_[handle - 1] == nullptr) return;
  if (musicPlaying_ == handle) stopMusic();
  Mix_FreeMusic(music_[handle - 1]);
  music_[handle - 1] = nullptr;
}

void SdlBackend::releaseAllMusic() {
  for (uint32_t handle = 1; handle <= music_.size(); ++handle) releaseMusic(handle);
}

}  // namespace platform
