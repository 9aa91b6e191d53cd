// The two bitmap fonts (a large outlined menu font and a small battle font), and the two text
// fonts in the same styles that add digits and marks, listed character by character.
#include <cstdio>
#include <string>

#include "letters.h"
#include "parts.h"

namespace kit {
namespace {

bool writeFont(Output& out, const std::string& folder, const std::string& file,
               const LetterStyle& style) {
  std::string list = "255 0 255\n";
  bool ok = true;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string path = folder + "/" + std::string(1, char(c - 'A' + 'a')) + ".bmp";
    ok = out.bmp(path, letterImage(c, style, kMagenta)) && ok;
    list += gamePath(path) + "\n";
  }
  return out.text(file, list) && ok;
}

// A text font: "key R G B", then one line for each printable character but the blank, the
// character and its picture. Letters come in capitals only; the game draws lower case with them.
bool writeTextFont(Output& out, const std::string& folder, const std::string& file,
                   const LetterStyle& style) {
  std::string list = "key 255 0 255\n";
  bool ok = true;
  for (int c = '!'; c <= '~'; ++c) {
    if (c >= 'a' && c <= 'z') continue;
    char name[8];
    std::snprintf(name, sizeof name, "%02x.bmp", c);
    const std::string path = folder + "/" + name;
    ok = out.bmp(path, glyphImage(char(c), style, kMagenta)) && ok;
    list += std::string(1, char(c)) + " " + gamePath(path) + "\n";
  }
  return out.text(file, list) && ok;
}

}  // namespace

// Letters are drawn in two tones with a dark outline, so they read both on the title picture
// and on the menu's white highlight bar.
LetterStyle menuFontStyle() {
  LetterStyle s;
  s.scale = 5;
  s.face = rgb(255, 214, 90);
  s.lower = rgb(236, 128, 36);
  s.edge = rgb(40, 16, 24);
  s.edgeWidth = 2;
  s.gap = 2;
  return s;
}

// At most 10 pixels high: the training menu spaces its lines by the tallest letter.
LetterStyle battleFontStyle() {
  LetterStyle s;
  s.scale = 1;
  s.face = rgb(255, 250, 220);
  s.lower = rgb(250, 200, 90);
  s.edge = rgb(24, 16, 32);
  s.edgeWidth = 1;
  s.gap = 1;
  return s;
}

bool makeFonts(Output& out) {
  bool ok = writeFont(out, "fonts/menu", "fonts/menufont.dat", menuFontStyle());
  ok = writeFont(out, "fonts/battle", "fonts/battlefont.dat", battleFontStyle()) && ok;
  ok = writeTextFont(out, "fonts/menutext", "fonts/menutext.lst", menuFontStyle()) && ok;
  return writeTextFont(out, "fonts/battletext", "fonts/battletext.lst", battleFontStyle()) && ok;
}

}  // namespace kit
