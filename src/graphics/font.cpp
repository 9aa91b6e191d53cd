// Bitmap fonts: loading a font file, and drawing and measuring text.
#include "graphics/font.h"

#include <cstdio>

#include "graphics/display.h"
#include "platform/gdi.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

// Loads the pictures of the 26 letters into keyed surfaces, then draws or measures text with them.
// Each character passes through Glyph_Index to a slot, and advance turns that slot into pixels for
// both Put_Text and Text_Width, so a measured width matches the drawn one. A Font must be zeroed
// before its first load, because Get_Font releases the surfaces it finds there.
constexpr size_t kFontPathCapacity = 260;

// Slots that no font file fills advance like a blank, so stray digits or marks keep their room.
int32_t advance(int slot, const Font& font) {
  // kNoGlyph is 41, one past the last slot, so the bound has to be tested before the array is
  // read.
  if (slot >= kGlyphSlots || font.glyphs[slot].surface == nullptr) return font.max_width;
  return font.glyphs[slot].width;
}

}  // namespace

// A failure part way keeps the letters made so far in the font, so the caller still has to run
// Free_Font after false.
bool Get_Font(Font& font, const char* path) {
  font.max_height = 0;
  font.max_width = 0;
  TokenReader in(path);
  if (!in.isOpen()) {
    LogError("could not find this font file.");
    return false;
  }
  for (int32_t& c : font.colour_key) {
    ReadResult r = in.integer(c);
    if (r != ReadResult::Ok) {
      LogFileProblem(path, describeReadResult(r));
      return false;
    }
  }
  // Red goes in the lowest byte: 1, 2, 3 pack to 0x030201. The mask keeps eight bits, so 256
  // counts as 0.
  uint32_t key = uint32_t(font.colour_key[0] & 0xFF) | uint32_t(font.colour_key[1] & 0xFF) << 8 |
                 uint32_t(font.colour_key[2] & 0xFF) << 16;
  for (int i = 0; i < kLetterSlots; ++i) {
    char letterPath[kFontPathCapacity];
    ReadResult r = in.token(letterPath, sizeof letterPath);
    if (r != ReadResult::Ok) {
      LogFileProblem(path, describeReadResult(r));
      return false;
    }
    std::unique_ptr<platform::Bitmap> bitmap = platform::loadBitmapFile(letterPath);
    if (!bitmap) return false;
    Glyph& g = font.glyphs[i];
    g.width = bitmap->width;
    g.height = bitmap->height;
    if (g.width > font.max_width) font.max_width = g.width;
    if (g.height > font.max_height) font.max_height = g.height;
    // A glyph of a failed earlier load would be lost here: give it back first.
    if (g.surface != nullptr) g.surface->Release();
    g.surface = DDSurfaceFromBitmap(*bitmap);
    if (g.surface == nullptr) {
      LogError("Failed to get letter.");
      return false;
    }
    DDKeyColor(g.surface, key);
  }
  return true;
}

void Free_Font(Font& font) {
  for (int i = 0; i < kLetterSlots; ++i) {
    if (font.glyphs[i].surface != nullptr) {
      font.glyphs[i].surface->Release();
      font.glyphs[i].surface = nullptr;
    }
  }
}

// Both cases share a slot: 'c' and 'C' give 2, while '7' gives 26 + 7 = 33.
int Glyph_Index(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return u - 'A';
  if (u >= 'a' && u <= 'z') return u - 'a';
  if (u >= '0' && u <= '9') return 26 + (u - '0');
  switch (u) {
    case '.':
      return 36;
    case ',':
      return 37;
    case '+':
      return 38;
    case '!':
      return 39;
    case '?':
      return 40;
    default:
      return kNoGlyph;
  }
}

bool Put_GlyphSurface(int32_t x, int32_t y, platform::Surface* glyph) {
  // A glyph starting left of or above the buffer is dropped whole, not cut at the edge.
  if (x < 0 || y < 0) return false;
  if (glyph == nullptr || display.back == nullptr) return false;
  return display.back->BltFast(x, y, glyph, nullptr,
                               platform::DDBLTFAST_SRCCOLORKEY | platform::DDBLTFAST_WAIT) == DD_OK;
}

bool Put_Glyph(int32_t x, int32_t y, int slot, const Font& font) {
  if (slot < 0 || slot >= kGlyphSlots) return false;
  return Put_GlyphSurface(x, y, font.glyphs[slot].surface);
}

// A character without a surface draws nothing, yet x still moves by its advance. An unknown mode
// draws nothing at all.
bool Put_Text(int32_t x, int32_t y, const char* text, char mode, const Font& font) {
  LayOutText(
      x, text, mode, [&font](char c) { return advance(Glyph_Index(c), font); },
      [&font, y](int32_t at, char c) { Put_Glyph(at, y, Glyph_Index(c), font); });
  return true;
}

int32_t Text_Width(const char* text, const Font& font) {
  int32_t width = 0;
  for (const char* p = text; *p != '\0'; ++p) width += advance(Glyph_Index(*p), font);
  return width;
}
