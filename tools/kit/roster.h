// The default roster: who the nine fighters are, their colours, stage and music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct CharacterLook {
  std::string name;   // one word of letters
  char fileLetter;    // select-screen file letter (grid fighters only)
  int race;           // 0, or 1 for fighters that change form with Fist+Foot
  uint32_t colour;    // main colour, for the select box
  int stageTheme;
  int battlePiece;    // 1..kBattlePieces
};

// The nine fighters in roster order: 0 to 7 fill the select grid, 8 is the hidden one.
const std::vector<CharacterLook>& rosterLooks();

// Lower-case folder name of a fighter.
std::string folderName(const std::string& name);

}  // namespace kit
