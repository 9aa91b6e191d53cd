// A small formant speech synthesizer: calls a fighter's name for the character-select screen.
#pragma once

#include <string>

#include "wave_writer.h"

namespace kit {

// The name spoken letter by letter as vowels and consonants, with a falling announcer pitch.
// pitch is the voice's base frequency in hertz.
Samples speakName(const std::string& name, double pitch);

}  // namespace kit
