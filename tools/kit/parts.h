// What each part of the kit makes; every maker writes its files through the output and gives
// false when one of them could not be written.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace kit {

struct CharacterLook;

bool makeFonts(Output& out);
bool makeTitleScreen(Output& out);
bool makeFacePictures(Output& out);
bool makeEffects(Output& out);
// One stage per character: stages/<name>.bmp.
bool makeStage(Output& out, const std::string& path, int theme);
// The title, character-select and battle pieces: music/title.mid, music/cselect.mid and
// music/battleN.mid for N in 1..kBattlePieces.
constexpr int kBattlePieces = 5;
bool makeMusic(Output& out);

}  // namespace kit
