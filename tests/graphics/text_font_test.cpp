// Text fonts: the list file read line by line, its faults stopped with one line each, and the
// bitmap font's letters standing in where the list is missing or bad.
#include "graphics/text_font.h"

#include "graphics/display.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

// The same colour as the "key 255 0 255" line in kGoodList. The two must agree, or the corner
// pixel of each glyph would be drawn instead of left out.
constexpr uint32_t kMagenta = 0xFF00FF;

// A glyph picture: a solid block w by h of one colour, its last pixel the key.
void writeGlyph(const std::string& path, int w, int h, uint32_t colour) {
  std::vector<uint32_t> px(size_t(w * h), colour);
  // The last pixel is the bottom-right corner, so one pixel per glyph shows whether the key colour
  // is honoured.
  px.back() = kMagenta;
  testenv::writeBinary(path, testenv::makeBmp24(w, h, px));
}

uint16_t native(uint32_t rgb) {
  // Red and blue change places before the conversion, as rgbTo565 takes red in the low byte:
  // 0xFF0000 is passed on as 0x0000FF.
  return platform::rgbTo565((rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

// Four glyphs: 'A' 6 by 8 red, '7' 4 by 9 green, '?' 5 by 8 blue, ':' 2 by 8 white.
const char* const kGoodList =
    "key 255 0 255\r\n"
    "A glyphs\\a.bmp\n"
    "\n"
    "7   glyphs\\7.bmp\n"
    "? glyphs\\q.bmp\n"
    "\t: glyphs\\colon.bmp";

}  // namespace

// Each test writes a list file, loads it into the one font member and checks the return value, the
// log and the glyphs or drawn pixels. The font is loaded over again within a test without being
// freed in between, so the tests also cover loading into a font already in use.
class TextFontTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    writeGlyph("glyphs/a.bmp", 6, 8, 0xFF0000);
    writeGlyph("glyphs/7.bmp", 4, 9, 0x00FF00);
    writeGlyph("glyphs/q.bmp", 5, 8, 0x0000FF);
    writeGlyph("glyphs/colon.bmp", 2, 8, 0xFFFFFF);
  }
  void TearDown() override {
    Free_TextFont(font);
    GameTest::TearDown();
  }
  uint16_t at(int x, int y) { return display.back->row(y)[x]; }
  // Checks surfaces, sizes and the listed flag together, so a glyph loaded before a later line
  // failed would show up here.
  bool emptyFont() {
    for (const Glyph& g : font.glyphs)
      if (g.surface != nullptr) return false;
    return font.max_width == 0 && font.max_height == 0 && !font.listed;
  }
  TextFont font = {};
};

TEST_F(TextFontTest, AGoodListGivesEachCharacterItsPictureAndLowerCaseTheCapitals) {
  // The list mixes a CR LF ending, a blank line, repeated spaces, a leading tab and a last line
  // without a newline, and still has to read without a fault.
  testenv::writeFile("fonts/t.lst", kGoodList);
  ASSERT_EQ(Get_TextFont(font, "fonts\\t.lst"), TextFontRead::Read);
  EXPECT_TRUE(font.listed);
  EXPECT_EQ(font.max_width, 6);
  EXPECT_EQ(font.max_height, 9);
  ASSERT_NE(TextGlyph(font, '7'), nullptr);
  EXPECT_EQ(TextGlyph(font, '7')->width, 4);
  // The pointers are compared, so both cases must share one glyph and not merely look alike.
  EXPECT_EQ(TextGlyph(font, 'a'), TextGlyph(font, 'A'));
  EXPECT_EQ(TextGlyph(font, 'B'), nullptr);
  EXPECT_EQ(TextGlyph(font, ' '), nullptr);
  EXPECT_EQ(TextGlyph(font, '\x80'), nullptr);
  // The blank has no glyph, yet it is not counted as missing. In the next string only B and !
  // count.
  EXPECT_EQ(MissingGlyphs("a 7?:", font), 0);
  EXPECT_EQ(MissingGlyphs("AB 7!", font), 2);
  EXPECT_TRUE(logLines().empty());

  // "A7? :" centred on 40: 6 + 4 + 5 + 6 (the blank: the widest) + 2 = 23 wide, from 29.
  EXPECT_EQ(Text_Width("A7? :", font), 23);
  DDClearSurface(display.back);
  // Half of 23 rounds down to 11, hence the start at 29. A covers x 29 to 34, 7 covers 35 to 38, ?
  // covers 39 to 43, the blank 44 to 49 and the colon 50 to 51.
  Put_Text(40, 10, "A7? :", 'c', font);
  EXPECT_EQ(at(29, 10), native(0xFF0000));
  EXPECT_EQ(at(35, 10), native(0x00FF00));
  EXPECT_EQ(at(35, 18), native(0x00FF00));  // the digit's ninth row
  EXPECT_EQ(at(39, 10), native(0x0000FF));
  EXPECT_EQ(at(45, 10), 0);  // the blank
  EXPECT_EQ(at(50, 10), native(0xFFFFFF));
  EXPECT_EQ(at(51, 17), 0);  // the key pixel
  DDClearSurface(display.back);
  // Right-aligned, the 6 + 4 pixels end just before x 40: A starts at 30 and 7 at 36, leaving
  // column 40 untouched.
  Put_Text(40, 10, "a7", 'r', font);
  EXPECT_EQ(at(30, 10), native(0xFF0000));
  EXPECT_EQ(at(39, 10), native(0x00FF00));
  EXPECT_EQ(at(40, 10), 0);
}

TEST_F(TextFontTest, ABadListStopsAtItsFirstFaultWithOneLineAndAnEmptyFont) {
  struct Case {
    const char* list;
    const char* line;
  } cases[] = {
      {"255 0 255\nA glyphs\\a.bmp\n",
       "fonts\\t.lst line 1 is not \"key\" and three numbers 0 to 255."},
      {"key 255 0 256\n", "fonts\\t.lst line 1 is not \"key\" and three numbers 0 to 255."},
      {"key 255 0 -1\n", "fonts\\t.lst line 1 is not \"key\" and three numbers 0 to 255."},
      {"key 255 0 255 9\n", "fonts\\t.lst line 1 is not \"key\" and three numbers 0 to 255."},
      {"key 255 0 255\nAB glyphs\\a.bmp\n",
       "fonts\\t.lst line 2 does not start with one printable character."},
      {"key 255 0 255\n\x01 glyphs\\a.bmp\n",
       "fonts\\t.lst line 2 does not start with one printable character."},
      {"key 255 0 255\n\xC3 glyphs\\a.bmp\n",
       "fonts\\t.lst line 2 does not start with one printable character."},
      {"key 255 0 255\nA\n", "fonts\\t.lst line 2 is not a character and one picture."},
      {"key 255 0 255\nA glyphs\\a.bmp glyphs\\7.bmp\n",
       "fonts\\t.lst line 2 is not a character and one picture."},
      {"key 255 0 255\nA glyphs\\a.bmp\n\n7 glyphs\\7.bmp\nA glyphs\\q.bmp\n",
       "fonts\\t.lst line 5 gives A a second time."},
      {"key 255 0 255\nA glyphs\\a.bmp\n? glyphs\\gone.bmp\n",
       "fonts\\t.lst line 3 names a picture that does not load: glyphs\\gone.bmp."},
      {"key 255 0 255\n? fonts\\t.lst\n",
       "fonts\\t.lst line 2 names a picture that does not load: fonts\\t.lst."},
      {"", "fonts\\t.lst has no \"key\" line."},
      {"key 255 0 255\n\n", "fonts\\t.lst names no glyphs."},
  };
  for (const Case& c : cases) {
    // The log gathers lines from one load to the next, so it is removed to let each case expect
    // exactly one.
    std::remove("VTLerrorlog.txt");
    testenv::writeFile("fonts/t.lst", c.list);
    EXPECT_EQ(Get_TextFont(font, "fonts\\t.lst"), TextFontRead::Bad) << c.list;
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line}) << c.list;
    EXPECT_TRUE(emptyFont()) << c.list;
  }
  // A path past any path the game reads, and a file past any font list's size.
  std::remove("VTLerrorlog.txt");
  testenv::writeFile("fonts/t.lst", "key 1 2 3\nA " + std::string(300, 'x') + "\n");
  EXPECT_EQ(Get_TextFont(font, "fonts\\t.lst"), TextFontRead::Bad);
  EXPECT_EQ(logLines(),
            std::vector<std::string>{"fonts\\t.lst line 2 names a picture path too long."});
  std::remove("VTLerrorlog.txt");
  // The added newlines are only blank lines, which a list may hold, so size is the one fault left
  // to report.
  testenv::writeFile("fonts/t.lst", std::string(kGoodList) + std::string(kTextFontMaxBytes, '\n'));
  EXPECT_EQ(Get_TextFont(font, "fonts\\t.lst"), TextFontRead::Bad);
  EXPECT_EQ(logLines(),
            std::vector<std::string>{"fonts\\t.lst is larger than a font list can be."});
  EXPECT_TRUE(emptyFont());
}

TEST_F(TextFontTest, TheBitmapFontsLettersStandInForAMissingOrBadList) {
  std::string design = "255 0 255\n";
  for (int i = 0; i < 26; ++i) {
    const std::string name = std::string("letters/") + char('a' + i) + ".bmp";
    // Widths alternate between 3 for A and 4 for B, which makes the widest glyph, and so the
    // advance of a blank, 4.
    writeGlyph(name, 3 + i % 2, 7, 0x102030 + uint32_t(i) * 0x040404);
    design += name + "\n";
  }
  testenv::writeFile("fonts/design.dat", design);

  // Missing: nothing logged, the letters for both cases, digits and marks advance as blanks.
  EXPECT_EQ(Get_TextFont(font, "fonts\\none.lst"), TextFontRead::Missing);
  ASSERT_TRUE(LoadTextFont(font, "fonts\\none.lst", "fonts\\design.dat"));
  EXPECT_TRUE(logLines().empty());
  EXPECT_FALSE(font.listed);
  EXPECT_EQ(font.max_width, 4);
  EXPECT_EQ(TextGlyph(font, 'z'), TextGlyph(font, 'Z'));
  EXPECT_NE(TextGlyph(font, 'Z'), nullptr);
  // Every occurrence counts: four sevens and the question mark make 5, while the letters and the
  // blank add nothing.
  EXPECT_EQ(MissingGlyphs("PORT 7777?", font), 5);
  EXPECT_EQ(Text_Width("AB1", font), 3 + 4 + 4);

  // Bad: its line, then the letters all the same.
  testenv::writeFile("fonts/t.lst", "key 255 0 255\nA glyphs\\gone.bmp\n");
  ASSERT_TRUE(LoadTextFont(font, "fonts\\t.lst", "fonts\\design.dat"));
  EXPECT_EQ(logLines(),
            std::vector<std::string>{"fonts\\t.lst line 2 names a picture that does not load: "
                                     "glyphs\\gone.bmp."});
  EXPECT_NE(TextGlyph(font, 'A'), nullptr);

  // Neither: false, with the bitmap font's own line.
  std::remove("VTLerrorlog.txt");
  // The font still holds the letters of the load before, so the last check also shows that a
  // failed load clears them.
  EXPECT_FALSE(LoadTextFont(font, "fonts\\none.lst", "fonts\\nodesign.dat"));
  EXPECT_EQ(logLines(), std::vector<std::string>{"could not find this font file."});
  EXPECT_TRUE(emptyFont());
}
