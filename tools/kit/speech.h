// Name calls spoken by espeak-ng, run as a program while the kit makes its data, with the
// formant voice (voice.h) standing in when the program cannot be run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wave_writer.h"

namespace kit {

// How espeak-ng speaks: its voice with a variant (-v), pitch 0..99 (-p) and words per
// minute (-s).
struct SpeechVoice {
  std::string voice;
  int pitch;
  int speed;
};

// The voice of the name call of the grid's index-th fighter; each fighter has its own.
SpeechVoice nameCallVoice(int index);

// Runs program (looked up on PATH, with no shell) to speak text into a wave in a private
// temporary folder, and gives its samples ready for the game (see prepareSpeech). Gives false
// with the reason in error when the program cannot be run, fails or writes no usable wave.
bool synthesizeSpeech(const std::string& program, const std::string& text, const SpeechVoice& voice,
                      Samples& samples, std::string& error);

// Reads a 16-bit PCM mono RIFF wave at any rate and makes it what the kit's waves are: kSampleRate,
// its leading and trailing silence cut, its peak set to kSpeechPeak. Gives false with the reason
// in error when the bytes are not such a wave or hold only silence.
constexpr double kSpeechPeak = 0.85;
bool prepareSpeech(const std::vector<uint8_t>& wave, Samples& samples, std::string& error);

struct NameCall {
  Samples samples;
  bool synthesized;   // spoken by program; false when the formant voice stood in
  std::string error;  // why program could not speak it, when it could not
};

// The name call of the grid's index-th fighter: spoken by program, else by the formant voice.
NameCall nameCall(const std::string& name, int index, const std::string& program = "espeak-ng");

}  // namespace kit
