// A fighter's sound effects, synthesized: strikes, hits, guards, ki, blasts, knock-outs.
#pragma once

#include <string>

#include "wave_writer.h"

namespace kit {

// The names the sound cues use ("swing", "hit", "hit2", "guard", "kishot", "charge",
// "special", "blast", "ko"); pitch sets the fighter's voice and the colour of its sounds.
Samples fighterSound(const std::string& name, double pitch);
// The level a fighter's sounds are written at (as the level of encodeWave): a fight plays
// several at once from both fighters, over the battle music, and their sum stays under full
// scale.
constexpr double kFighterSoundLevel = 0.5;
// Every sound name a fighter has, in sound-list order.
const char* const* fighterSoundNames(int& count);

}  // namespace kit
