// The SDL backend's audio: the mixer behind the sound and music devices.
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_backend_impl.h"

namespace platform {

namespace {

// General MIDI soundfonts where Debian's packages put them, in order of preference.
constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                       "/usr/share/sounds/sf2/default-GM.sf2"};

bool fileExists(const char* path) {
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (file == nullptr) return false;
  SDL_RWclose(file);
  return true;
}

// The MIDI player finds its soundfont through SDL_SOUNDFONTS; a player's own setting wins.
void chooseSoundFont() {
  const char* set = std::getenv("SDL_SOUNDFONTS");
  if (set != nullptr && *set != '\0') return;
  for (const char* path : kSoundFonts) {
    if (fileExists(path)) {
      setenv("SDL_SOUNDFONTS", path, 1);
      return;
    }
  }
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
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    keepError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    return false;
  }
  mixerOpen_ = true;
  return true;
}

void SdlBackend::closeAudio() {
  if (mixerOpen_) {
    Mix_CloseAudio();
    Mix_Quit();
    mixerOpen_ = false;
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

}  // namespace platform
