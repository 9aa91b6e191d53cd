// The kit's PNG files, read back with libpng: every pixel as drawn (the clear colour fully
// transparent, the rest opaque), and compressed.
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image.h"
#include "kit.h"

#include <gtest/gtest.h>

namespace {

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

Decoded decode(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return out;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) return out;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgba = std::move(rgba);
  return out;
}

// The first pixel that differs from what was drawn, or "" when all are as drawn.
std::string firstDifference(const kit::Image& drawn, uint32_t clear, const Decoded& read) {
  if (read.width != drawn.width || read.height != drawn.height)
    return "size " + std::to_string(read.width) + "x" + std::to_string(read.height);
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x) {
      const uint32_t c = drawn.at(x, y);
      const uint8_t* p = &read.rgba[(size_t(y) * size_t(drawn.width) + size_t(x)) * 4];
      const bool clearPixel = c == clear;
      // A transparent pixel's colour does not show; an opaque one's is exact.
      if (clearPixel ? p[3] != 0
                     : (p[3] != 255 || p[0] != uint8_t(c >> 16) || p[1] != uint8_t(c >> 8) ||
                        p[2] != uint8_t(c)))
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

}  // namespace

TEST(KitPng, PicturesReadBackPixelForPixel) {
  struct Case {
    const char* name;
    kit::Image image;
  };
  kit::Image noise(37, 23, kit::kBlack);  // an odd width, and colours that do not repeat
  uint32_t state = 12345;
  for (uint32_t& p : noise.px) {
    state = state * 1103515245u + 12345u;
    p = state >> 8 & 0xFFFFFF;
  }
  noise.fillRect(3, 3, 10, 5, kit::kMagenta);
  kit::Image figure(64, 64, kit::kMagenta);
  figure.fillCircle(32, 32, 20, kit::rgb(200, 120, 40));
  figure.gradient(50, 63, kit::kWhite, kit::kBlack);
  const std::vector<Case> cases = {
      {"one clear pixel", kit::Image(1, 1, kit::kMagenta)},
      {"one opaque pixel", kit::Image(1, 1, kit::rgb(1, 2, 3))},
      {"noise with a clear patch", noise},
      {"a figure on clear", figure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = kit::encodePng(c.image, kit::kMagenta);
    const Decoded read = decode(bytes);
    ASSERT_FALSE(read.rgba.empty());
    EXPECT_EQ(firstDifference(c.image, kit::kMagenta, read), "");
  }
}

TEST(KitPng, FlatPicturesAreCompressed) {
  // A picture mostly of one colour takes a small part of its raw size (stored blocks would take
  // more than all of it).
  kit::Image image(256, 256, kit::kMagenta);
  image.fillCircle(128, 128, 60, kit::rgb(30, 90, 200));
  const size_t raw = size_t(image.width) * size_t(image.height) * 4;
  EXPECT_LT(kit::encodePng(image, kit::kMagenta).size(), raw / 20);
}

TEST(KitPng, TheIconsAreCompressedAndOpaqueWhereDrawn) {
  char pattern[] = "/tmp/vantorel-icons-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::string error;
  ASSERT_TRUE(kit::makeIcons(folder.string(), error)) << error;
  // Stored without compression a file takes more than its raw pixels; the larger the icon, the
  // smaller the part of them it takes.
  struct Case {
    int size;
    size_t rawOver;
  };
  for (const Case c : {Case{16, 1}, Case{48, 4}, Case{256, 20}}) {
    const int size = c.size;
    SCOPED_TRACE(size);
    const std::string side = std::to_string(size);
    std::ifstream in(folder / ("hicolor/" + side + "x" + side + "/apps/vantorel.png"),
                     std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const Decoded read = decode(bytes);
    ASSERT_EQ(read.width, size);
    ASSERT_EQ(read.height, size);
    EXPECT_LT(bytes.size(), read.rgba.size() / c.rawOver);
    size_t opaque = 0, clear = 0;
    for (size_t i = 3; i < read.rgba.size(); i += 4) {
      opaque += read.rgba[i] == 255;
      clear += read.rgba[i] == 0;
    }
    EXPECT_GT(opaque, 0u);
    EXPECT_GT(clear, 0u);
    EXPECT_EQ(opaque + clear, read.rgba.size() / 4) << "alpha is all or nothing";
  }
  std::filesystem::remove_all(folder);
}
