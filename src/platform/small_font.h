// A small built-in font of 3 by 5 pixel letters (capitals, digits, a few signs and eight
// arrows), shared by training's overlay and the window's notices.
#pragma once

#include <cstdint>

namespace platform {

// The arrows of the font, as characters of a text: a screen direction each.
enum ArrowGlyph : char {
  kArrowLeft = 1,
  kArrowRight,
  kArrowUp,
  kArrowDown,
  kArrowUpLeft,
  kArrowUpRight,
  kArrowDownLeft,
  kArrowDownRight,
};

constexpr int32_t kGlyphWidth = 3;
constexpr int32_t kGlyphHeight = 5;
constexpr int32_t kGlyphAdvance = 4;  // pixels from one letter to the next
constexpr int32_t kTextLine = 6;      // pixels from one line to the next

// Called by whatever draws text in the font: the letter's five rows of three pixels, top row
// first, '#' lit (15 characters); lower case as upper case; none for a letter the font lacks.
const char* smallGlyph(char c);

}  // namespace platform
