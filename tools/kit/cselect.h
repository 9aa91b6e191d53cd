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

constexpr int kBoxPanelWidth = 477;
constexpr int kBoxPanelHeight = 238;
// The letter that starts each grid slot's files (kname.bmp, kselect.wav, ...), slot 0 first.
constexpr const char* kSlotLetters = "kvtgrfcb";

// A slot's box in the box panel: the fighter's colour and its picture.
void drawSelectBox(Image& boxes, int slot, const SelectEntry& entry);
// A slot's name picture: the name in capitals on white (the transparent colour).
Image selectNamePicture(const std::string& name);

// entries: the eight fighters of the grid, in grid order.
bool makeSelectScreen(Output& out, const std::vector<SelectEntry>& entries);

}  // namespace kit
