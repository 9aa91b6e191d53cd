// The mix the SDL backend opens, and what makes a sound or a MIDI piece sound in it, for the
// backend itself and for anything that mixes the game's sound without a device (clips).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// The mixer's output: 16-bit stereo at 44100 frames a second, mixed in blocks of 1024 frames
// (the limiter runs over each block as it is mixed).
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr int kMixBlockFrames = 1024;

// The MIDI player's gain at full music volume (FluidSynth under SDL_mixer: 1.2 times the volume's
// share of the mixer's full volume).
constexpr double kMidiFullGain = 1.2;

// The General MIDI soundfont the music plays with: the player's SDL_SOUNDFONTS (its first
// entry) when set, otherwise the first of Debian's that is there; empty when there is none.
std::string MidiSoundFont();

// PCM data in a sound's format (one SoundFormatProblem accepts) as the mixer's 16-bit samples
// at rate and channels, converted the way the backend converts a sound when it is made; false
// when the conversion cannot be done. A trailing part of a sample frame is dropped.
bool ConvertSoundForMix(const WaveFormat& format, const uint8_t* pcm, uint32_t bytes, int rate,
                        int channels, std::vector<uint8_t>& out);

}  // namespace platform
