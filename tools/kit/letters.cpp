// Letter shapes drawn cell by cell for the kit's fonts, title and name pictures.
#include "letters.h"

#include <cctype>

namespace kit {
namespace {

// Squared-off letters with a cut corner here and there, so the alphabet reads as one family.
const char* const kShapes[26][kLetterRows] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {".####", "#....", "#....", "#....", "#....", "#....", ".####"},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},  // F
    {".####", "#....", "#....", "#..##", "#...#", "#...#", ".###."},  // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},  // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},  // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},  // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"},  // W
    {"#...#", ".#.#.", "..#..", "..#..", "..#..", ".#.#.", "#...#"},  // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
};

}  // namespace

bool letterCell(char letter, int column, int row) {
  int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z' || column < 0 || row < 0 || column >= kLetterColumns || row >= kLetterRows)
    return false;
  return kShapes[c - 'A'][row][column] == '#';
}

int letterWidth(const LetterStyle& s) { return kLetterColumns * s.scale + 2 * s.edgeWidth + s.gap; }
int letterHeight(const LetterStyle& s) { return kLetterRows * s.scale + 2 * s.edgeWidth; }

Image letterImage(char letter, const LetterStyle& s, uint32_t key) {
  Image img(letterWidth(s), letterHeight(s), key);
  int half = kLetterRows * s.scale / 2;
  for (int row = 0; row < kLetterRows; ++row)
    for (int col = 0; col < kLetterColumns; ++col) {
      if (!letterCell(letter, col, row)) continue;
      for (int j = 0; j < s.scale; ++j) {
        int y = row * s.scale + j;
        img.fillRect(s.edgeWidth + col * s.scale, s.edgeWidth + y, s.scale, 1,
                     y < half ? s.face : s.lower);
      }
    }
  // Thicken the outline one ring at a time so it hugs the letter's shape.
  for (int i = 0; i < s.edgeWidth; ++i) img.outline(key, s.edge);
  return img;
}

int textWidth(const std::string& text, const LetterStyle& s) {
  return int(text.size()) * letterWidth(s);
}

void drawText(Image& target, int x, int y, const std::string& text, const LetterStyle& s) {
  // A key colour that no style uses, so the letter pictures can be laid over anything.
  constexpr uint32_t kScratchKey = 0x010203;
  for (char c : text) {
    if (c != ' ') target.blitKeyed(letterImage(c, s, kScratchKey), x, y, kScratchKey);
    x += letterWidth(s);
  }
}

}  // namespace kit
