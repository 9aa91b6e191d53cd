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
