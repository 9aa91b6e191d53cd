// Bitmap fonts: one keyed surface per letter, and text drawn glyph by glyph on the back buffer.
#pragma once

#include <cstdint>

#include "platform/surface.h"

constexpr int kGlyphSlots = 41;   // A-Z, 0-9, and . , + ! ?
constexpr int kLetterSlots = 26;  // the slots a font file fills
constexpr int kNoGlyph = 41;      // blanks and every character without a slot

struct Glyph {
  platform::Surface* surface;
  int32_t height;
  int32_t width;
};

struct Font {
  Glyph glyphs[kGlyphSlots];
  int32_t colour_key[3];  // red, green, blue
  int32_t max_height;
  int32_t max_width;  // also the advance of a blank
};

// Screens on start: reads a font file and makes its letters; false on any failure.
bool Get_Font(Font& font, const char* path);
// Screens on end: releases the letters' surfaces.
void Free_Font(Font& font);
// The glyph slot of a character, 0 to 40, or kNoGlyph.
int Glyph_Index(char c);
// Draws one glyph at (x, y) on the back buffer; false when nothing was drawn.
bool Put_Glyph(int32_t x, int32_t y, int slot, const Font& font);
// Draws a text aligned by mode: 'l' from x, 'r' ending at x, 'c' centred on x. Always true.
bool Put_Text(int32_t x, int32_t y, const char* text, char mode, const Font& font);
// The advance of a whole text in pixels.
int32_t Text_Width(const char* text, const Font& font);

// One keyed picture copied to the back buffer at (x, y) as a glyph is: nothing when x or y is
// negative or the picture is none; false when nothing was drawn.
bool Put_GlyphSurface(int32_t x, int32_t y, platform::Surface* glyph);

// The walk of Put_Text for any font: advance(c) gives a character's advance, draw(x, c) draws it.
template <class Advance, class Draw>
void LayOutText(int32_t x, const char* text, char mode, Advance advance, Draw draw) {
  const char* end = text;
  while (*end != '\0') ++end;
  switch (mode) {
    case 'c': {
      int32_t width = 0;
      for (const char* p = text; p != end; ++p) width += advance(*p);
      x -= width / 2;
    }
      [[fallthrough]];
    case 'l':
      for (const char* p = text; p != end; ++p) {
        draw(x, *p);
        x += advance(*p);
      }
      break;
    case 'r':
      for (const char* p = end; p-- != text;) {
        x -= advance(*p);
        draw(x, *p);
      }
      break;
    default:
      break;
  }
}
