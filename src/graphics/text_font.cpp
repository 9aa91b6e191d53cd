// Text fonts: reading the list file of glyph pictures, the bitmap font standing in for it, and
// drawing and measuring text with either.
#include "graphics/text_font.h"

#include <memory>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "shell/error_log.h"

namespace {

// Builds a font for the printable characters from a list file, or from a bitmap font's letters
// when the list gives none, and draws and measures text with it. LoadTextFont tries Get_TextFont
// first and falls back to Get_Font. Drawing and measuring both look characters up through
// TextGlyph, so they agree on widths. The TextFont owns its surfaces, and since loading starts by
// freeing them, it must be zeroed before first use.
constexpr size_t kGlyphPathCapacity = 260;

// The white-space separated fields of one line.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave i equal to start, so no empty field is ever added.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A colour component: decimal digits only, 0 to 255.
bool component(const std::string& field, int32_t& out) {
  // Three digits at most keep v below 1000, so it cannot overflow: "007" gives 7, "256" fails the
  // range test and "0255" fails here.
  if (field.empty() || field.size() > 3) return false;
  int32_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 255) return false;
  out = v;
  return true;
}

void raiseMaxima(TextFont& font, const Glyph& g) {
  if (g.width > font.max_width) font.max_width = g.width;
  if (g.height > font.max_height) font.max_height = g.height;
}

// Releases the glyphs read so far, so a list that fails at a late line still leaves the font
// empty.
TextFontRead bad(TextFont& font, const char* path, const std::string& problem) {
  LogFileProblem(path, problem.c_str());
  Free_TextFont(font);
  return TextFontRead::Bad;
}

std::string lineName(size_t number) {
  return "line " + std::to_string(number);
}

}  // namespace

TextFontRead Get_TextFont(TextFont& font, const char* path) {
  Free_TextFont(font);
  std::vector<uint8_t> bytes;
  if (!platform::readFile(path, bytes, kTextFontMaxBytes)) {
    // Too large and missing look alike to readFile; only a file that is there is told of.
    if (FILE* f = platform::openFile(path, "rb")) {
      std::fclose(f);
      return bad(font, path, "is larger than a font list can be");
    }
    return TextFontRead::Missing;
  }
  const std::string text(bytes.begin(), bytes.end());
  uint32_t key = 0;
  bool keyRead = false;
  size_t number = 0;
  // With <=, an empty file still gives one empty line. A last line without a newline sets at to
  // size + 1, which ends the loop.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Blank lines are counted too, so the number in a logged problem is the line's place in the
    // file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = fieldsOf(line);
    if (f.empty()) continue;
    // The key must be the first line that is not blank, because each glyph's surface is keyed as
    // it is made.
    if (!keyRead) {
      int32_t rgb[3];
      if (f.size() != 4 || f[0] != "key" || !component(f[1], rgb[0]) || !component(f[2], rgb[1]) ||
          !component(f[3], rgb[2]))
        return bad(font, path, lineName(number) + " is not \"key\" and three numbers 0 to 255");
      key = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
      keyRead = true;
      continue;
    }
    // Fields are never empty, so f[0][0] exists. Unsigned keeps bytes above 127 from turning
    // negative; they fail the upper bound instead.
    const unsigned char c = static_cast<unsigned char>(f[0][0]);
    if (f[0].size() != 1 || c < kTextGlyphFirst || c >= kTextGlyphFirst + kTextGlyphCount)
      return bad(font, path, lineName(number) + " does not start with one printable character");
    if (f.size() != 2)
      return bad(font, path, lineName(number) + " is not a character and one picture");
    if (f[1].size() >= kGlyphPathCapacity)
      return bad(font, path, lineName(number) + " names a picture path too long");
    // '!' is slot 0, so 'A' lands in 65 - 33 = 32.
    Glyph& g = font.glyphs[c - kTextGlyphFirst];
    // The font was emptied at the start, so a surface here can only come from an earlier line of
    // this list.
    if (g.surface != nullptr)
      return bad(font, path, lineName(number) + " gives " + f[0] + " a second time");
    std::unique_ptr<platform::Bitmap> bitmap = platform::loadBitmapFile(f[1].c_str());
    if (!bitmap)
      return bad(font, path, lineName(number) + " names a picture that does not load: " + f[1]);
    // Stored in the font at once, so that bad() releases it too if a later line fails.
    g.surface = DDSurfaceFromBitmap(*bitmap);
    if (g.surface == nullptr) return bad(font, path, lineName(number) + " gets no surface");
    g.width = bitmap->width;
    g.height = bitmap->height;
    DDKeyColor(g.surface, key);
    raiseMaxima(font, g);
  }
  if (!keyRead) return bad(font, path, "has no \"key\" line");
  if (font.max_width == 0) return bad(font, path, "names no glyphs");
  font.listed = true;
  return TextFontRead::Read;
}

bool LoadTextFont(TextFont& font, const char* path, const char* fallback) {
  if (Get_TextFont(font, path) == TextFontRead::Read) return true;
  // Static, so it keeps its contents between calls and is reset before each load. No surface is
  // lost by that: every path below leaves its glyphs cleared.
  static Font letters;
  letters = {};
  if (!Get_Font(letters, fallback)) {
    Free_Font(letters);
    return false;
  }
  // The letters' surfaces move to the text font, which releases them.
  for (int i = 0; i < kLetterSlots; ++i) {
    // Only the capitals' slots, 32 to 57, are filled. The font is empty after a failed
    // Get_TextFont, so no surface is overwritten.
    Glyph& g = font.glyphs['A' + i - kTextGlyphFirst];
    g = letters.glyphs[i];
    letters.glyphs[i] = {};
  }
  // The glyphs were copied without raiseMaxima, so the maxima must be carried over, or blanks
  // would advance by 0.
  font.max_width = letters.max_width;
  font.max_height = letters.max_height;
  return true;
}

void Free_TextFont(TextFont& font) {
  for (Glyph& g : font.glyphs)
    if (g.surface != nullptr) g.surface->Release();
  // Clearing the pointers makes a second call harmless and resets listed and the maxima.
  font = {};
}

const Glyph* TextGlyph(const TextFont& font, char c) {
  int u = static_cast<unsigned char>(c);
  if (u < kTextGlyphFirst || u >= kTextGlyphFirst + kTextGlyphCount) return nullptr;
  // A lower-case letter's own glyph comes first; without one, 'g' (103) becomes 'G' (71).
  if (font.glyphs[u - kTextGlyphFirst].surface == nullptr && u >= 'a' && u <= 'z') u -= 'a' - 'A';
  const Glyph& g = font.glyphs[u - kTextGlyphFirst];
  // The pointer leads into the font itself, so it holds only until the font is freed or loaded
  // again.
  return g.surface != nullptr ? &g : nullptr;
}

// Repeats count each time, and a lower-case letter drawn as its capital is not missing.
int32_t MissingGlyphs(const char* text, const TextFont& font) {
  int32_t missing = 0;
  for (const char* p = text; *p != '\0'; ++p)
    if (*p != ' ' && TextGlyph(font, *p) == nullptr) ++missing;
  return missing;
}

namespace {

int32_t textAdvance(const TextFont& font, char c) {
  const Glyph* g = TextGlyph(font, c);
  return g != nullptr ? g->width : font.max_width;
}

}  // namespace

// With widths 8 and 6, "AB" centred on 100 starts at 100 - 7 = 93 and puts B at 101. With 'r' at
// 100, B goes to 94 and then A to 86.
bool Put_Text(int32_t x, int32_t y, const char* text, char mode, const TextFont& font) {
  LayOutText(
      x, text, mode, [&font](char c) { return textAdvance(font, c); },
      [&font, y](int32_t at, char c) {
        if (const Glyph* g = TextGlyph(font, c)) Put_GlyphSurface(at, y, g->surface);
      });
  return true;
}

int32_t Text_Width(const char* text, const TextFont& font) {
  int32_t width = 0;
  for (const char* p = text; *p != '\0'; ++p) width += textAdvance(font, *p);
  return width;
}
