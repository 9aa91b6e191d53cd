// The character-select pictures and voices: background, side panels, the box panel with one
// picture per character, the markers, the name pictures and the name calls.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "output.h"
#include "wave_writer.h"

namespace kit {

constexpr int kIconWidth = 104;
constexpr int kIconHeight = 100;

struct SelectEntry {
  std::string name;  // the fighter's name as it is shown
  char fileLetter;   // the letter that starts its select files: kname.bmp, kselect.wav, ...
  Image icon;        // kIconWidth by kIconHeight, drawn in its box
  uint32_t colour;   // the fighter's main colour, for its box
};

// entries: the eight fighters of the grid, in grid order.
bool makeSelectScreen(Output& out, const std::vector<SelectEntry>& entries);

}  // namespace kit
