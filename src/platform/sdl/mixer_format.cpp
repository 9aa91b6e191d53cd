// Conversion to the mixer's format through SDL's audio converter, and the soundfont choice.
#include "platform/sdl/mixer_format.h"

#include <SDL.h>

#include <cstdlib>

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

}  // namespace

std::string MidiSoundFont() {
  const char* set = std::getenv("SDL_SOUNDFONTS");
  if (set != nullptr && *set != '\0') {
    const std::string list = set;
    return list.substr(0, list.find(';'));
  }
  for (const char* path : kSoundFonts)
    if (fileExists(path)) return path;
  return "";
}

bool ConvertSoundForMix(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes, int rate,
                        int channels, std::vector<uint8_t>& out) {
  out.clear();
  // A whole-buffer conversion: SDL's audio streams drop the last few hundred frames they
  // resample.
  const SDL_AudioFormat from = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  SDL_AudioCVT cvt;
  const int needed = SDL_BuildAudioCVT(&cvt, from, Uint8(format.channels),
                                       int(format.samplesPerSec), AUDIO_S16SYS, Uint8(channels),
                                       rate);
  if (needed < 0) return false;
  const uint32_t frame = uint32_t(format.channels) * (format.bitsPerSample / 8u);
  if (frame == 0) return false;
  const uint64_t whole = bytes / frame * frame;
  const uint64_t room = whole * uint64_t(cvt.len_mult);
  if (room > uint64_t(INT32_MAX)) return false;
  out.resize(size_t(room));
  if (whole == 0) return true;
  SDL_memcpy(out.data(), pcm, size_t(whole));
  if (needed == 1) {
    cvt.buf = out.data();
    cvt.len = int(whole);
    if (SDL_ConvertAudio(&cvt) != 0) {
      out.clear();
      return false;
    }
    out.resize(size_t(cvt.len_cvt));
  } else {
    out.resize(size_t(whole));
  }
  return true;
}

}  // namespace platform
