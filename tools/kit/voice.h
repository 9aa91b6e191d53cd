// A small formant speech synthesizer: the fighters' grunts and shouts, and the character-select
// name calls when espeak-ng cannot speak them (speech.h).
#pragma once

#include <string>

#include "wave_writer.h"

namespace kit {

// The name spoken letter by letter as vowels and consonants, with a falling announcer pitch.
// pitch is the voice's base frequency in hertz.
Samples speakName(const std::string& name, double pitch);

}  // namespace kit
