// Sprite sheet files, the sheet's key colour and the image cache behind them.
#include "content/sprite_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "content/image_cache.h"
#include "content/reader_test_env.h"
#include "graphics/display.h"

using testenv::logLines;
using testenv::makeBmp24;
using testenv::writeBinary;
using testenv::writeFile;

namespace {

// A sheet whose every byte is set, so what the reader leaves alone shows.
std::unique_ptr<SpriteSheet> dirtySheet() {
  auto sheet = std::make_unique<SpriteSheet>();
  std::memset(sheet.get(), 0x55, sizeof *sheet);
  // The fill leaves no terminator in the names, so each gets a proper string that the string
  // comparisons can read.
  for (ImageEntry& image : sheet->images) std::strcpy(image.file, "old.bmp");
  return sheet;
}

// The count has to be width times height of the picture it fills, as 3 by 100 needs 300.
std::vector<uint32_t> filled(int count, uint32_t rgb) {
  return std::vector<uint32_t>(count, rgb);
}

}  // namespace

class SpriteSheetTest : public ReaderTest {};

TEST_F(SpriteSheetTest, ReadsTheColourImagesAndSprites) {
  writeBinary("art/tall.bmp", makeBmp24(3, 100, filled(300, 0xFF00FF)));
  writeBinary("art/wide.bmp", makeBmp24(40, 8, filled(320, 0x00FF00)));
  // 51 characters is the longest image path a sheet may hold; the damaged sheets below show 52
  // refused.
  const std::string path51(51, 'p');
  writeFile("hero.dat",
            "255 0 255\n=image=\n art\\tall.bmp\n art\\missing.bmp\t" + path51 +
                " art\\wide.bmp\n=sprite=\n"
                "4 0 -5 0\n"  // bottom edge on the foot line
                "9 3 7 12\n"  // 12 pixels above it
                "2 1 0 0\n"   // an image that did not load has height 0
                "7 0 1 1\n"
                "7 3 2 2\n"      // listed twice: the later record stands
                "11 -1 5 -20\n"  // no image
                "12 9 0 4\n"     // past the list: no height to take
                "13 -1 0 -2147483648\n"
                "-1\n"
                "5 0 0 0 -1\n");  // after the end: never read
  auto sheet = dirtySheet();
  ASSERT_TRUE(Get_Dat(*sheet, "hero.dat"));
  EXPECT_EQ(sheet->colour_key[0], 255);
  EXPECT_EQ(sheet->colour_key[1], 0);
  EXPECT_EQ(sheet->colour_key[2], 255);
  // This is the index of the last image listed, not the number of images: four paths give 3.
  // Images that did not load keep their place in the list, as sprite records refer to them by
  // position.
  EXPECT_EQ(sheet->last_image, 3);

  struct ImageCase {
    const char* file;
    int32_t width, height, loaded;
  } images[] = {{"art\\tall.bmp", 3, 100, 1},
                {"art\\missing.bmp", 0, 0, 0},
                {path51.c_str(), 0, 0, 0},
                {"art\\wide.bmp", 40, 8, 1},
                {"old.bmp", 0, 0, 0}};
  // The fifth round looks one past the list: the name is still the old one, while width, height
  // and loaded have been cleared to 0.
  for (int i = 0; i < 5; ++i) {
    const ImageEntry& image = sheet->images[i];
    EXPECT_STREQ(image.file, images[i].file) << i;
    EXPECT_EQ(image.width, images[i].width) << i;
    EXPECT_EQ(image.height, images[i].height) << i;
    EXPECT_EQ(image.loaded, images[i].loaded) << i;
  }
  EXPECT_STREQ(sheet->images[kMaxImages - 1].file, "old.bmp");
  EXPECT_EQ(sheet->images[kMaxImages - 1].loaded, 0);

  // The stored y is the negated sum of the y in the file and the image's height, so that it gives
  // the top edge. Sprite 9 has 12 and a height of 8, which makes -20; sprite 11 has no image, so
  // -20 becomes 20. Negating -2147483648 does not fit in an int32_t and is held at INT32_MAX.
  // Numbers that no record names, 0, 5 and the last, hold image -1 and zero offsets.
  struct SpriteCase {
    int n;
    int32_t image, x, y;
  } sprites[] = {{4, 0, -5, -100},       {9, 3, 7, -20},
                 {2, 1, 0, 0},           {7, 3, 2, -10},
                 {11, -1, 5, 20},        {12, 9, 0, -4},
                 {13, -1, 0, INT32_MAX}, {0, -1, 0, 0},
                 {5, -1, 0, 0},          {kMaxSprites - 1, -1, 0, 0}};
  for (const SpriteCase& c : sprites) {
    const SpriteEntry& sprite = sheet->sprites[c.n];
    EXPECT_EQ(sprite.image, c.image) << c.n;
    EXPECT_EQ(sprite.offset_x, c.x) << c.n;
    EXPECT_EQ(sprite.offset_y, c.y) << c.n;
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SpriteSheetTest, KeyColourKeepsTheLowBitsOfEachComponent) {
  // The low 8 bits of each component are kept, so 256 becomes 0 and -1 becomes 255. The first
  // component goes in the lowest byte: {0x10, 0x20, 0xF0} gives 0xF02010. In 5-6-5 bits that is
  // red 2, green 8 and blue 30, or 0x1000 + 0x100 + 0x1E = 0x111E.
  struct Case {
    int32_t key[3];
    uint32_t colour;
    uint16_t pixel;  // the 16-bit colour keyed out
  } cases[] = {
      {{255, 0, 255}, 0xFF00FF, 0xF81F},      {{256, 0, 0}, 0x000000, 0x0000},
      {{0x1FF, 0x101, -1}, 0xFF01FF, 0xF81F}, {{8, 4, 8}, 0x080408, 0x0821},
      {{0x10, 0x20, 0xF0}, 0xF02010, 0x111E},
  };
  openDisplay();
  writeBinary("k.bmp", makeBmp24(2, 2, filled(4, 0x123456)));
  for (const Case& c : cases) {
    EXPECT_EQ(SheetKeyColour(c.key), c.colour);
    platform::Surface* surface = LoadImageSurface("k.bmp");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(DDKeyColor(surface, SheetKeyColour(c.key)), DD_OK);
    EXPECT_EQ(surface->colorKey(), c.pixel) << c.colour;
    // The surface belongs to the caller, and each round asks for a new one.
    surface->Release();
  }
}

TEST_F(SpriteSheetTest, EachImageIsDecodedOncePerLoad) {
  openDisplay();
  writeBinary("a.bmp", makeBmp24(2, 3, {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0, 0}));
  writeBinary("b.bmp", makeBmp24(5, 1, filled(5, 0x0000FF)));
  writeFile("s.dat", "0 0 0 =image= a.bmp b.bmp a.bmp nothing.bmp =sprite= 0 2 0 0 -1");
  // The counter is not set back between tests, so the checks use the difference from here.
  const int before = ImageDecodeCount();
  auto sheet = dirtySheet();
  ASSERT_TRUE(Get_Dat(*sheet, "s.dat"));
  // The third path names a.bmp again: it gets its size from the cached picture, without another
  // decode. Sprite 0 uses this image, so its y is -(0 + 3).
  EXPECT_EQ(sheet->images[2].height, 3);
  EXPECT_EQ(sheet->sprites[0].offset_y, -3);
  EXPECT_EQ(ImageDecodeCount() - before, 3);  // a, b and the attempt at nothing.bmp
  // A failed decode is counted but leaves nothing in the cache.
  EXPECT_EQ(CachedImageCount(), 2);

  // Each call takes the decoded picture out of the cache and makes a surface of it, so the decode
  // count stays at 3 while the cache empties.
  platform::Surface* a = LoadImageSurface("a.bmp");
  platform::Surface* b = LoadImageSurface("b.bmp");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ImageDecodeCount() - before, 3);
  EXPECT_EQ(CachedImageCount(), 0);
  EXPECT_EQ(a->width(), 2);
  EXPECT_EQ(a->height(), 3);
  // makeBmp24 takes colours as 0xRRGGBB with the top row first, so row 0 is red, 0xF800 in 5-6-5,
  // and row 1 is green, 0x07E0.
  EXPECT_EQ(a->row(0)[0], 0xF800);
  EXPECT_EQ(a->row(1)[1], 0x07E0);
  EXPECT_EQ(b->row(0)[4], 0x001F);

  // Given up with its surface: asked again, the file is decoded again.
  platform::Surface* again = LoadImageSurface("a.bmp");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ImageDecodeCount() - before, 4);
  EXPECT_EQ(LoadImageSurface("nothing.bmp"), nullptr);
  EXPECT_EQ(CachedImageCount(), 0);
  for (platform::Surface* s : {a, b, again}) s->Release();

  ASSERT_NE(CacheBitmap("b.bmp"), nullptr);
  // Unlike LoadImageSurface, CacheBitmap leaves the picture in the cache and hands out the same
  // pointer on later calls.
  EXPECT_EQ(CacheBitmap("b.bmp"), CacheBitmap("b.bmp"));
  EXPECT_EQ(CachedImageCount(), 1);
  ClearImageCache();
  EXPECT_EQ(CachedImageCount(), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SpriteSheetTest, FiveHundredImagesLoadAndOneMoreFails) {
  writeBinary("i.bmp", makeBmp24(1, 1, {0}));
  std::string images;
  for (int i = 0; i < kMaxImages; ++i) images += "i.bmp\n";
  // The last sprite uses the last image, both numbered 499, and the picture is 1 pixel high, which
  // gives the -1 checked below.
  writeFile("full.dat", "1 2 3 =image=\n" + images + "=sprite= 499 499 0 0 -1");
  writeFile("over.dat", "1 2 3 =image=\n" + images + "i.bmp =sprite= -1");
  auto sheet = dirtySheet();
  ASSERT_TRUE(Get_Dat(*sheet, "full.dat"));
  EXPECT_EQ(sheet->last_image, kMaxImages - 1);
  EXPECT_EQ(sheet->images[kMaxImages - 1].loaded, 1);
  EXPECT_EQ(sheet->sprites[499].offset_y, -1);
  EXPECT_TRUE(logLines().empty());
  EXPECT_FALSE(Get_Dat(*sheet, "over.dat"));
  EXPECT_EQ(logLines(), std::vector<std::string>{"over.dat has more than 500 images."});
}

TEST_F(SpriteSheetTest, EscapeStopsTheReadAfterEachImageAndEachSprite) {
  writeFile("e.dat", "0 0 0 =image= a.bmp b.bmp c.bmp =sprite= 0 0 0 0 1 1 0 0 2 2 0 0 -1");
  // Polls: one after each of the 3 images, one after each of the 3 sprite records.
  for (int read = 1; read <= 7; ++read) {
    auto sheet = dirtySheet();
    // The names are emptied so that the count below finds just those this read has written.
    for (ImageEntry& image : sheet->images) image.file[0] = '\0';
    escapeFromRead(read);
    // A full read polls six times, so an Escape that starts with the seventh poll comes too late
    // and the sheet loads.
    EXPECT_EQ(Get_Dat(*sheet, "e.dat"), read == 7) << read;
    EXPECT_EQ(readsSince(), std::min(read, 6)) << read;
    int imagesNamed = 0, spritesSet = 0;
    for (const ImageEntry& image : sheet->images) imagesNamed += image.file[0] != '\0';
    // The dirty sheet's image numbers are not -1 either, so a count of 0 after an early stop shows
    // that the records were reset before the first image was read.
    for (const SpriteEntry& sprite : sheet->sprites) spritesSet += sprite.image != -1 ? 1 : 0;
    EXPECT_EQ(imagesNamed, std::min(read, 3)) << read;
    // Each record is stored before its poll. With Escape from read 4, all 3 images are named and 1
    // sprite is set.
    EXPECT_EQ(spritesSet, std::clamp(read - 3, 0, 3)) << read;
  }
  EXPECT_TRUE(logLines().empty());

  // A keyboard that fails stops the read as Escape does, but the failure is logged by its result
  // code.
  backend.faults.keyboardRead = DIERR_INPUTLOST;
  auto sheet = dirtySheet();
  EXPECT_FALSE(Get_Dat(*sheet, "e.dat"));
  EXPECT_EQ(logLines(), std::vector<std::string>{"DIERR_INPUTLOST"});
}

TEST_F(SpriteSheetTest, DamagedSheetsFailWithOneLine) {
  // A valid start up to the first sprite record. The picture a.bmp is not on disk, which does not
  // make a sheet fail.
  const std::string head = "255 0 255 =image= a.bmp =sprite= ";
  // A wrong word where a section header belongs fails without a line. Sprite and image numbers are
  // checked against 0 to 499, where an image may also be -1. A number too large for int32_t is
  // held at 2147483647 before the check, which is why that value appears in the line.
  const DamagedFile cases[] = {
      {"", "bad.dat ended early."},
      {"255 0", "bad.dat ended early."},
      {"255 0 255", "bad.dat ended early."},
      {"255 zero 255 =image= =sprite= -1", "bad.dat has text where a number belongs."},
      {"255 0 255 =images= a.bmp =sprite= -1", ""},
      {"255 0 255 a.bmp =sprite= -1", ""},
      {"255 0 255 =image= a.bmp", "bad.dat ended early."},
      {"255 0 255 =image= a.bmp b.bmp", "bad.dat ended early."},
      {"255 0 255 =image= " + std::string(52, 'q') + " =sprite= -1",
       "bad.dat has an image path longer than 51 characters."},
      {head, "bad.dat ended early."},
      {head + "0 0 0 0", "bad.dat ended early."},
      {head + "0 0 0", "bad.dat ended early."},
      {head + "500 0 0 0 -1", "bad.dat names sprite 500."},
      {head + "-2 0 0 0 -1", "bad.dat names sprite -2."},
      {head + "99999999999 0 0 0 -1", "bad.dat names sprite 2147483647."},
      {head + "0 500 0 0 -1", "bad.dat names image 500."},
      {head + "0 -2 0 0 -1", "bad.dat names image -2."},
      {head + "0 0 x 0 -1", "bad.dat has text where a number belongs."},
      {head + "0 0 0 0 end", "bad.dat has text where a number belongs."},
      {head + "0 0 0 0 -", "bad.dat has text where a number belongs."},
  };
  // One sheet serves all the cases, since just the result and the log are looked at.
  auto sheet = dirtySheet();
  for (const DamagedFile& c : cases) {
    std::remove("VTLerrorlog.txt");
    writeFile("bad.dat", c.text);
    EXPECT_FALSE(Get_Dat(*sheet, "bad.dat")) << c.text;
    std::vector<std::string> expected;
    if (!c.line.empty()) expected.push_back(c.line);
    EXPECT_EQ(logLines(), expected) << c.text;
  }
  std::remove("VTLerrorlog.txt");
  EXPECT_FALSE(Get_Dat(*sheet, "absent.dat"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SpriteSheetTest, EveryCutOfAGoodSheetFails) {
  writeBinary("a.bmp", makeBmp24(2, 10, filled(20, 0)));
  const std::string good = "255 0 255\n=image=\na.bmp\nb.bmp\n=sprite=\n0 0 -4 6\n12 1 3 -10\n-1";
  // The cut goes by characters, so it also falls inside numbers and headers. One short of the end
  // leaves a lone "-", which is no number.
  for (size_t cut = 0; cut <= good.size(); ++cut) {
    std::remove("VTLerrorlog.txt");
    writeFile("cut.dat", good.substr(0, cut));
    auto sheet = dirtySheet();
    EXPECT_EQ(Get_Dat(*sheet, "cut.dat"), cut == good.size()) << cut;
    // Some cuts log nothing: one that ends in "=ima" leaves a wrong header, and that fails without
    // a line.
    EXPECT_LE(logLines().size(), 1u) << cut;
  }
}
