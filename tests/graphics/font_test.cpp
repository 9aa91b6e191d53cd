// Bitmap fonts: loading, glyph slots, aligned text and measuring.
#include "graphics/font.h"

#include "graphics/display.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

// Letter i is a solid block of width letterWidth(i) and height 4 + i % 3, in a colour of its
// own, with its bottom-right pixel in the transparent colour.
int letterWidth(int i) { return i == 0 ? 50 : i == 1 ? 51 : 2 + i % 4; }
uint32_t letterColour(int i) { return 0x102030 + uint32_t(i) * 0x040404; }
// The pixel value a 0xRRGGBB colour becomes on a surface.
uint16_t native(uint32_t rgb) {
  return platform::rgbTo565((rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

void writeFont(const std::string& path, int letters = 26) {
  std::string text = "255 0 255\n";
  for (int i = 0; i < letters; ++i) {
    int w = letterWidth(i), h = 4 + i % 3;
    std::vector<uint32_t> px(size_t(w * h), letterColour(i));
    px.back() = kMagenta;
    std::string name = std::string("glyphs/") + char('a' + i) + ".bmp";
    testenv::writeBinary(name, testenv::makeBmp24(w, h, px));
    text += std::string("Glyphs\\") + char('A' + i) + ".BMP\n";
  }
  testenv::writeFile(path, text);
}

}  // namespace

class FontTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
  }
  void TearDown() override {
    Free_Font(font);
    GameTest::TearDown();
  }
  uint16_t at(int x, int y) { return display.back->row(y)[x]; }
  Font font = {};
};

TEST_F(FontTest, LoadsTheLettersWithTheirSizesAndKey) {
  writeFont("fonts/menufont.dat");
  ASSERT_TRUE(Get_Font(font, "fonts\\menufont.dat"));
  EXPECT_EQ(font.max_width, 51);
  EXPECT_EQ(font.max_height, 6);
  EXPECT_EQ(font.colour_key[0], 255);
  EXPECT_EQ(font.glyphs[2].width, 4);
  EXPECT_EQ(font.glyphs[2].height, 6);
  for (int i = 0; i < kLetterSlots; ++i) {
    ASSERT_NE(font.glyphs[i].surface, nullptr);
    EXPECT_EQ(font.glyphs[i].surface->colorKey(), 0xF81F);
  }
  for (int i = kLetterSlots; i < kGlyphSlots; ++i) EXPECT_EQ(font.glyphs[i].surface, nullptr);
  EXPECT_TRUE(logLines().empty());
  Free_Font(font);
  for (int i = 0; i < kLetterSlots; ++i) EXPECT_EQ(font.glyphs[i].surface, nullptr);
}

TEST_F(FontTest, LoadFailuresGiveFalseWithTheirLines) {
  EXPECT_FALSE(Get_Font(font, "fonts\\nothere.dat"));
  EXPECT_EQ(logLines(), std::vector<std::string>{"could not find this font file."});

  std::remove("VTLerrorlog.txt");
  writeFont("short.dat", 10);
  EXPECT_FALSE(Get_Font(font, "short.dat"));
  EXPECT_EQ(logLines(), std::vector<std::string>{"short.dat ended early."});
  EXPECT_NE(font.glyphs[9].surface, nullptr);  // letters already loaded keep their surfaces

  std::remove("VTLerrorlog.txt");
  testenv::writeFile("words.dat", "255 zero 255 a.bmp");
  EXPECT_FALSE(Get_Font(font, "words.dat"));
  EXPECT_EQ(logLines(), std::vector<std::string>{"words.dat has text where a number belongs."});

  std::remove("VTLerrorlog.txt");
  writeFont("font.dat");
  std::filesystem::remove("glyphs/c.bmp");
  EXPECT_FALSE(Get_Font(font, "font.dat"));
  EXPECT_TRUE(logLines().empty());

  std::remove("VTLerrorlog.txt");
  writeFont("font.dat");
  backend.faults.offscreenSurface = DDERR_OUTOFMEMORY;
  EXPECT_FALSE(Get_Font(font, "font.dat"));
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Failed To Create Surface!", "Failed to get letter."}));
}

TEST_F(FontTest, GlyphSlotsIgnoreCase) {
  struct Case {
    char c;
    int slot;
  } cases[] = {{'A', 0}, {'a', 0}, {'Z', 25}, {'z', 25}, {'0', 26}, {'9', 35}, {'.', 36},
               {',', 37}, {'+', 38}, {'!', 39}, {'?', 40}, {' ', 41}, {'-', 41}, {'\xE9', 41}};
  for (const Case& c : cases) EXPECT_EQ(Glyph_Index(c.c), c.slot) << c.c;
}

TEST_F(FontTest, TextAlignsLeftRightAndCentre) {
  writeFont("font.dat");
  ASSERT_TRUE(Get_Font(font, "font.dat"));
  EXPECT_EQ(Text_Width("", font), 0);
  EXPECT_EQ(Text_Width("AB", font), 101);
  EXPECT_EQ(Text_Width("A B", font), 50 + 51 + 51);

  // Centred: 101 pixels about x 160 start at 110.
  EXPECT_TRUE(Put_Text(160, 10, "AB", 'c', font));
  EXPECT_EQ(at(109, 10), 0);
  EXPECT_EQ(at(110, 10), native(letterColour(0)));
  EXPECT_EQ(at(160, 10), native(letterColour(1)));
  EXPECT_EQ(at(210, 10), native(letterColour(1)));
  EXPECT_EQ(at(211, 10), 0);

  // Right-aligned at 320: the last glyph's right edge is the screen's.
  DDClearSurface(display.back);
  Put_Text(320, 50, "CD", 'r', font);
  EXPECT_EQ(at(319, 50), native(letterColour(3)));
  EXPECT_EQ(at(320 - 5 - 1, 50), native(letterColour(2)));
  EXPECT_EQ(at(319, 53), 0);  // D's keyed corner

  // Unknown mode letters draw nothing but still succeed.
  DDClearSurface(display.back);
  EXPECT_TRUE(Put_Text(10, 10, "C", 'x', font));
  EXPECT_EQ(at(10, 10), 0);
}

TEST_F(FontTest, CaseBlanksAndOffScreenGlyphs) {
  writeFont("font.dat");
  ASSERT_TRUE(Get_Font(font, "font.dat"));
  Put_Text(0, 0, "WINS", 'l', font);
  std::vector<uint16_t> upper(display.back->row(0), display.back->row(0) + 320);
  DDClearSurface(display.back);
  Put_Text(0, 0, "wins", 'l', font);
  EXPECT_EQ(std::vector<uint16_t>(display.back->row(0), display.back->row(0) + 320), upper);

  // A blank moves on by the widest glyph and draws nothing.
  DDClearSurface(display.back);
  Put_Text(0, 20, " C", 'l', font);
  EXPECT_EQ(at(50, 20), 0);
  EXPECT_EQ(at(51, 20), native(letterColour(2)));

  // A glyph at x -1 is skipped; the next one, on screen, is drawn.
  DDClearSurface(display.back);
  EXPECT_FALSE(Put_Glyph(-1, 30, 2, font));
  Put_Text(-1, 30, "CD", 'l', font);
  EXPECT_EQ(at(0, 30), 0);
  EXPECT_EQ(at(3, 30), native(letterColour(3)));

  // Glyphs past the right edge are refused whole; slots without a glyph draw nothing.
  EXPECT_FALSE(Put_Glyph(318, 0, 2, font));
  EXPECT_FALSE(Put_Glyph(0, 0, 30, font));
  EXPECT_FALSE(Put_Glyph(0, 0, 41, font));
  EXPECT_EQ(at(318, 0), 0);
}
