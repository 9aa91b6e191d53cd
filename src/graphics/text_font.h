// Text fonts: a glyph for every printable character (letters, digits, marks), read from a list
// file that names each character's picture, for the game's own screens and overlays. Where the
// list is missing or unreadable, the letters of a bitmap font stand in for it.
#pragma once

#include <cstdint>

#include "graphics/font.h"

// The kit's two text fonts, in the styles of the menu and battle fonts.
constexpr const char* kMenuTextFontPath = "fonts\\menutext.lst";
constexpr const char* kBattleTextFontPath = "fonts\\battletext.lst";

constexpr int kTextGlyphFirst = '!';  // the blank has no glyph: it advances by max_width
constexpr int kTextGlyphCount = '~' - '!' + 1;
constexpr size_t kTextFontMaxBytes = 64 * 1024;

struct TextFont {
  Glyph glyphs[kTextGlyphCount];  // by character from '!' to '~'; surface none when not given
  int32_t max_height;
  int32_t max_width;  // also the advance of a blank and of a character without a glyph
  bool listed;        // read from a list file (false: a bitmap font's letters stand in)
};

enum class TextFontRead { Read, Missing, Bad };

// Reads a list file: a line "key R G B" (the transparent colour, each 0 to 255), then lines of
// one character (printable, not blank) and the path of its picture; blank lines are skipped. A
// file that breaks the format, gives a character twice or names a picture that does not load
// logs one line "<path> <problem>." and gives Bad with the font empty. A missing file logs
// nothing.
TextFontRead Get_TextFont(TextFont& font, const char* path);
// The screens' loader: the list file, or when it is missing or bad the letters of the bitmap
// font file at fallback (drawn for either case; digits and marks advance as blanks). False,
// with the font empty, when neither loads.
bool LoadTextFont(TextFont& font, const char* path, const char* fallback);
// Releases the glyphs' surfaces and empties the font.
void Free_TextFont(TextFont& font);

// The glyph a character is drawn with: its own, or a lower-case letter's capital; none for the
// blank and for characters the font has no glyph for.
const Glyph* TextGlyph(const TextFont& font, char c);
// The characters of a text, blanks aside, that the font has no glyph for.
int32_t MissingGlyphs(const char* text, const TextFont& font);

// Drawing and measuring as for bitmap fonts (mode 'l', 'r' or 'c'); always true.
bool Put_Text(int32_t x, int32_t y, const char* text, char mode, const TextFont& font);
int32_t Text_Width(const char* text, const TextFont& font);
