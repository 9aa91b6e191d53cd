// The kit's own letter shapes (5 by 7 cells, A to Z), digits and marks in the same manner, and
// drawing text with them into pictures.
#pragma once

#include <string>

#include "image.h"

namespace kit {

constexpr int kLetterColumns = 5;
constexpr int kLetterRows = 7;

// True when cell (column, row) of the letter is filled; letters other than A to Z are empty.
bool letterCell(char letter, int column, int row);
// The same for every printable character but the blank: letters (either case), digits, marks.
bool glyphCell(char c, int column, int row);

struct LetterStyle {
  int scale = 1;          // pixels per cell
  uint32_t face = kWhite; // upper half of each letter
  uint32_t lower = kWhite;// lower half (a two-tone face)
  uint32_t edge = kBlack; // outline colour
  int edgeWidth = 1;      // outline thickness in pixels, 0 for none
  int gap = 1;            // empty pixels between letters
};

// The size of one letter picture in the style: cells, outline and the gap on its right.
int letterWidth(const LetterStyle& s);
int letterHeight(const LetterStyle& s);
// One letter on a key-coloured picture; the gap and the outline margin stay key.
Image letterImage(char letter, const LetterStyle& s, uint32_t key);
// The same for any character glyphCell draws (an empty picture for others).
Image glyphImage(char c, const LetterStyle& s, uint32_t key);
// Width of a text in the style; blanks advance one letter width.
int textWidth(const std::string& text, const LetterStyle& s);
// Draws a text with its top left at (x, y).
void drawText(Image& target, int x, int y, const std::string& text, const LetterStyle& s);

}  // namespace kit

namespace kit {
// The styles of the two font files, also used for name pictures and titles.
LetterStyle menuFontStyle();
LetterStyle battleFontStyle();
}  // namespace kit
