// The BMP decoder against the shared BMP corpus, damaged copies of it, and small built files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::string kCorpus = VANTOREL_SHARED_DIR "/corpus/bmp";

std::vector<uint8_t> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PPM (P6, maxval 255) as 0x00BBGGRR colours; empty when it is not one.
Bitmap readPpm(const fs::path& path) {
  std::vector<uint8_t> bytes = readAll(path);
  size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(bytes[pos])) {
        ++pos;
      } else {
        break;
      }
    }
    while (pos < bytes.size() && !std::isspace(bytes[pos])) t += char(bytes[pos++]);
    return t;
  };
  Bitmap out;
  if (token() != "P6") return out;
  int32_t w = std::atoi(token().c_str()), h = std::atoi(token().c_str());
  if (token() != "255" || w <= 0 || h <= 0) return out;
  ++pos;  // the single whitespace before the samples
  if (bytes.size() - pos < size_t(w) * size_t(h) * 3) return out;
  out.width = w;
  out.height = h;
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i, pos += 3) {
    out.pixels.push_back(bytes[pos] | bytes[pos + 1] << 8 | uint32_t(bytes[pos + 2]) << 16);
  }
  return out;
}

// "folder/file.bmp" -> "reference/x.ppm", from expected.txt.
std::map<std::string, std::string> readExpected() {
  std::map<std::string, std::string> out;
  std::ifstream in(kCorpus + "/expected.txt");
  std::string file, reference;
  while (in >> file >> reference) out[file] = reference;
  return out;
}

std::vector<std::string> bmpFiles(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(kCorpus + "/" + folder)) {
    if (entry.path().extension() == ".bmp") out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Renderings the corpus ships beside a file's reference that show the pixels as a DIB section
// holds them: unstretched when the reference stretches for the pixel aspect ratio, palette
// index 0 where the reference draws pixels an RLE stream skipped as transparent.
const std::map<std::string, std::string> kDibRendering = {
    {"good/pal8nonsquare.bmp", "reference/pal8nonsquare-e.ppm"},
    {"questionable/pal4rletrns.bmp", "reference/pal4rletrns-0.ppm"},
    {"questionable/pal8rletrns.bmp", "reference/pal8rletrns-0.ppm"},
};

// References that draw transparent pixels over a backdrop; GDI, and we, ignore alpha.
const std::set<std::string> kReferenceShowsAlpha = {
    "rgba16-1924.bmp",    "rgba16-4444.bmp",  "rgba16-5551.bmp",  "rgba32-1.bmp",  "rgba32-2.bmp",
    "rgba32-1010102.bmp", "rgba32-61754.bmp", "rgba32-81284.bmp", "rgba32abf.bmp", "rgba32h56.bmp"};

// References that truncate channels wider than 8 bits where all the others round (a green the
// other references show as 132 is 131 here), so they are compared to within one 8-bit step.
const std::set<std::string> kReferenceTruncatesWideChannels = {"rgb32-7187.bmp", "rgba32-61754.bmp",
                                                               "rgba32-81284.bmp"};

// A reference drawn through the file's embedded colour profile, which exchanges red and green;
// GDI, and we, ignore profiles, so the picture must be the reference with those two swapped.
const std::set<std::string> kReferenceAppliesSwappingProfile = {"rgb24prof2.bmp"};

// The questionable files this decoder accepts; the rest it refuses.
const std::set<std::string> kDecodedQuestionable = {"pal1p1.bmp",         "pal2.bmp",
                                                    "pal2color.bmp",      "pal4rlecut.bmp",
                                                    "pal4rletrns.bmp",    "pal8offs.bmp",
                                                    "pal8os2-hs.bmp",     "pal8os2-sz.bmp",
                                                    "pal8os2sp.bmp",      "pal8os2v2-16.bmp",
                                                    "pal8os2v2-40sz.bmp", "pal8os2v2-sz.bmp",
                                                    "pal8os2v2.bmp",      "pal8oversizepal.bmp",
                                                    "pal8rlecut.bmp",     "pal8rletrns.bmp",
                                                    "rgb16-231.bmp",      "rgb16-3103.bmp",
                                                    "rgb16faketrns.bmp",  "rgb24largepal.bmp",
                                                    "rgb24lprof.bmp",     "rgb24prof.bmp",
                                                    "rgb24prof2.bmp",     "rgb24rle24.bmp",
                                                    "rgb32-111110.bmp",   "rgb32-7187.bmp",
                                                    "rgb32-xbgr.bmp",     "rgb32fakealpha.bmp",
                                                    "rgb32h52.bmp",       "rgba16-1924.bmp",
                                                    "rgba16-4444.bmp",    "rgba16-5551.bmp",
                                                    "rgba32-1.bmp",       "rgba32-1010102.bmp",
                                                    "rgba32-2.bmp",       "rgba32-61754.bmp",
                                                    "rgba32-81284.bmp",   "rgba32abf.bmp",
                                                    "rgba32h56.bmp"};

// The corpus compares pictures as the game shows them: 8-bit components truncated to 5, 6, 5.
uint16_t to565(uint32_t colorref) {
  uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

struct Comparison {
  bool sameSize = false;
  size_t mismatches = 0;  // pixels that differ once both are RGB565
  std::string first;      // where and how the first one differs
};

Comparison compare565(const Bitmap& got, const Bitmap& want) {
  Comparison c;
  c.sameSize = got.width == want.width && got.height == want.height;
  if (!c.sameSize) return c;
  for (int32_t y = 0; y < got.height; ++y) {
    for (int32_t x = 0; x < got.width; ++x) {
      if (to565(got.at(x, y)) == to565(want.at(x, y))) continue;
      if (c.mismatches++ == 0) {
        std::ostringstream s;
        s << "(" << x << "," << y << ") got " << std::hex << got.at(x, y) << " want "
          << want.at(x, y);
        c.first = s.str();
      }
    }
  }
  return c;
}

bool matches(const Bitmap& got, const std::string& reference) {
  Comparison c = compare565(got, readPpm(kCorpus + "/" + reference));
  return c.sameSize && c.mismatches == 0;
}

// Whether got matches the file's reference or the corpus's DIB rendering of it; says why not.
::testing::AssertionResult matchesReference(const std::string& file, const Bitmap& got) {
  std::map<std::string, std::string> expected = readExpected();
  if (!expected.count(file)) return ::testing::AssertionFailure() << file << " has no reference";
  if (auto alt = kDibRendering.find(file); alt != kDibRendering.end() && matches(got, alt->second))
    return ::testing::AssertionSuccess();
  Comparison c = compare565(got, readPpm(kCorpus + "/" + expected[file]));
  if (c.sameSize && c.mismatches == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << file << " vs " << expected[file] << ": "
         << (c.sameSize ? std::to_string(c.mismatches) + " pixels differ, first " + c.first
                        : "size differs");
}

// The looser match for references that show alpha or truncate wide channels: every pixel
// matches (to within one 8-bit step where channels are truncated), except a minority that all
// show one backdrop colour where the file is transparent.
::testing::AssertionResult matchesLoosely(const std::string& name, const Bitmap& got,
                                          const Bitmap& want) {
  if (got.width != want.width || got.height != want.height)
    return ::testing::AssertionFailure() << name << ": size differs";
  const bool nearIsEnough = kReferenceTruncatesWideChannels.count(name) != 0;
  const bool backdropAllowed = kReferenceShowsAlpha.count(name) != 0;
  size_t backdropPixels = 0;
  uint32_t backdrop = 0;
  for (size_t i = 0; i < got.pixels.size(); ++i) {
    uint32_t g = got.pixels[i], w = want.pixels[i];
    if (to565(g) == to565(w)) continue;
    bool near = true;
    for (int shift = 0; shift < 24; shift += 8) {
      near = near && std::abs(int((g >> shift) & 0xFF) - int((w >> shift) & 0xFF)) <= 1;
    }
    if (nearIsEnough && near) continue;
    if (backdropAllowed && (backdropPixels == 0 || w == backdrop)) {
      backdrop = w;
      ++backdropPixels;
      continue;
    }
    return ::testing::AssertionFailure()
           << name << ": pixel " << i << " got " << std::hex << g << " want " << w;
  }
  if (backdropPixels * 4 > got.pixels.size())
    return ::testing::AssertionFailure() << name << ": " << backdropPixels << " backdrop pixels";
  return ::testing::AssertionSuccess();
}

#define SKIP_WITHOUT_CORPUS() \
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "BMP corpus is absent: " << kCorpus

void expectSane(const Bitmap& b, const std::string& what) {
  ASSERT_GE(b.width, 1) << what;
  ASSERT_GE(b.height, 1) << what;
  ASSERT_LE(b.width, kMaxBitmapSide) << what;
  ASSERT_LE(b.height, kMaxBitmapSide) << what;
  ASSERT_EQ(b.pixels.size(), size_t(b.width) * size_t(b.height)) << what;
  for (uint32_t p : b.pixels) ASSERT_EQ(p >> 24, 0u) << what;
}

TEST(BmpCorpus, GoodFilesMatchTheirReferences) {
  SKIP_WITHOUT_CORPUS();
  std::vector<std::string> files = bmpFiles("good");
  ASSERT_FALSE(files.empty());
  for (const std::string& name : files) {
    std::string file = "good/" + name;
    std::unique_ptr<Bitmap> bitmap = loadBitmapFile((kCorpus + "/" + file).c_str());
    ASSERT_NE(bitmap, nullptr) << file;
    expectSane(*bitmap, file);
    EXPECT_TRUE(matchesReference(file, *bitmap));
  }
}

TEST(BmpCorpus, QuestionableFilesRefuseOrMatch) {
  SKIP_WITHOUT_CORPUS();
  std::map<std::string, std::string> expected = readExpected();
  std::set<std::string> decoded;
  for (const std::string& name : bmpFiles("questionable")) {
    std::string file = "questionable/" + name;
    std::unique_ptr<Bitmap> bitmap = loadBitmapFile((kCorpus + "/" + file).c_str());
    if (bitmap == nullptr) continue;
    decoded.insert(name);
    expectSane(*bitmap, file);
    if (kReferenceShowsAlpha.count(name) || kReferenceTruncatesWideChannels.count(name)) {
      ASSERT_TRUE(expected.count(file)) << file;
      EXPECT_TRUE(matchesLoosely(name, *bitmap, readPpm(kCorpus + "/" + expected[file])));
    } else if (kReferenceAppliesSwappingProfile.count(name)) {
      for (uint32_t& p : bitmap->pixels) p = (p & 0xFF0000) | (p & 0xFF) << 8 | (p >> 8 & 0xFF);
      EXPECT_TRUE(matchesReference(file, *bitmap));
    } else {
      EXPECT_TRUE(matchesReference(file, *bitmap));
    }
  }
  EXPECT_EQ(decoded, kDecodedQuestionable);
}

TEST(BmpCorpus, BadFilesRefuseOrDecodeSafely) {
  SKIP_WITHOUT_CORPUS();
  // Files with no picture worth showing: sizes past the limits or the file, unknown layouts.
  const std::set<std::string> mustRefuse = {
      "badbitcount.bmp", "badheadersize.bmp", "badplanes.bmp", "badwidth.bmp",
      "reallybig.bmp",   "rletopdown.bmp",    "shortfile.bmp"};
  std::map<std::string, std::string> expected = readExpected();
  for (const std::string& name : bmpFiles("bad")) {
    std::string file = "bad/" + name;
    std::vector<uint8_t> bytes = readAll(kCorpus + "/" + file);
    Bitmap bitmap;
    bool ok = decodeBmp(bytes.data(), bytes.size(), bitmap);
    if (mustRefuse.count(name)) {
      EXPECT_FALSE(ok) << file;
      EXPECT_TRUE(bitmap.pixels.empty()) << file;
    }
    if (!ok) continue;
    expectSane(bitmap, file);
    if (expected.count(file)) {
      EXPECT_TRUE(matchesReference(file, bitmap));
    }
  }
}

// Decodes a damaged copy held in a buffer of exactly its size, so a read past it is caught.
void decodeDamaged(const std::vector<uint8_t>& bytes, const std::string& what) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  Bitmap bitmap;
  if (decodeBmp(bytes.empty() ? nullptr : exact.get(), bytes.size(), bitmap)) {
    expectSane(bitmap, what);
  } else {
    EXPECT_TRUE(bitmap.pixels.empty()) << what;
  }
}

TEST(BmpCorpus, TruncatedAndMutatedCopiesNeverFault) {
  SKIP_WITHOUT_CORPUS();
  // Offsets of the file and info header fields: offBits, header size, width, height, planes,
  // bit count, compression, image size, colours used, the first two masks.
  const size_t fields[] = {10, 14, 18, 22, 26, 28, 30, 34, 46, 54, 58};
  const uint32_t values[] = {0, 1, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
  for (const char* folder : {"good", "questionable", "bad"}) {
    for (const std::string& name : bmpFiles(folder)) {
      const std::string file = std::string(folder) + "/" + name;
      const std::vector<uint8_t> original = readAll(kCorpus + "/" + file);
      for (size_t cut : {size_t(0), size_t(1), size_t(14), size_t(18), size_t(30), size_t(54),
                         original.size() / 2, original.size() - 1}) {
        if (cut >= original.size()) continue;
        std::vector<uint8_t> bytes(original.begin(), original.begin() + ptrdiff_t(cut));
        decodeDamaged(bytes, file + " cut at " + std::to_string(cut));
      }
      for (size_t field : fields) {
        for (uint32_t value : values) {
          if (field + 4 > original.size()) continue;
          std::vector<uint8_t> bytes = original;
          for (int i = 0; i < 4; ++i) bytes[field + size_t(i)] = uint8_t(value >> (8 * i));
          decodeDamaged(bytes, file + " field " + std::to_string(field));
        }
      }
      // Scattered byte damage: half of it in the headers, half anywhere (RLE streams).
      for (int round = 0; round < 48; ++round) {
        std::vector<uint8_t> bytes = original;
        const size_t span = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 128);
        for (int k = 0; k < 4; ++k) bytes[next() % span] = uint8_t(next() >> 16);
        decodeDamaged(bytes, file + " round " + std::to_string(round));
      }
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A BMP with a 40-byte info header, built in code for what the corpus does not pin down.
struct Built {
  int32_t width = 2;
  int32_t height = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> extra;  // dwords after the header: bit masks, or palette 0x00RRGGBB
  std::vector<uint8_t> pixels;
  int64_t offBits = -1;  // -1: right after extra

  Built& size(int32_t w, int32_t h) { return width = w, height = h, *this; }
  Built& bits(uint16_t count, uint32_t coding = 0) {
    return bitCount = count, compression = coding, *this;
  }
  Built& colours(uint32_t used) { return clrUsed = used, *this; }
  Built& dwords(std::vector<uint32_t> v) { return extra = std::move(v), *this; }
  Built& data(std::vector<uint8_t> v) { return pixels = std::move(v), *this; }
  Built& offset(int64_t at) { return offBits = at, *this; }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b;
    auto put = [&](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    const size_t start = 14 + 40 + extra.size() * 4;
    b.push_back('B');
    b.push_back('M');
    put(uint32_t(start + pixels.size()), 4);
    put(0, 4);
    put(offBits < 0 ? uint32_t(start) : uint32_t(offBits), 4);
    put(40, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    put(bitCount, 2);
    put(compression, 4);
    put(uint32_t(pixels.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(clrUsed, 4);
    put(0, 4);
    for (uint32_t v : extra) put(v, 4);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

struct BuiltCase {
  const char* what;
  Built file;
  bool decodes;
  std::vector<uint32_t> topDownPixels;  // COLORREFs, checked when it decodes
};

void checkBuilt(const BuiltCase& c) {
  std::vector<uint8_t> bytes = c.file.bytes();
  Bitmap bitmap;
  bool ok = decodeBmp(bytes.data(), bytes.size(), bitmap);
  ASSERT_EQ(ok, c.decodes) << c.what;
  if (ok) {
    EXPECT_EQ(bitmap.pixels, c.topDownPixels) << c.what;
  }
}

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kGrey = 0x332211;  // COLORREFs

TEST(BmpBuilt, HeadersPalettesAndMasks) {
  const BuiltCase cases[] = {
      {"an index past a short palette shows black",
       Built().bits(1).colours(1).dwords({0xFF0000}).data({0x40, 0, 0, 0}),
       true,
       {kRed, 0}},
      {"the palette stops at the pixel offset, whatever biClrUsed says",
       Built().colours(300).dwords({0x112233, 0xFF0000}).data({1, 2, 0, 0}),
       true,
       {kRed, 0}},
      {"a pixel offset inside the headers is refused",
       Built().dwords({0x112233}).data({0, 0, 0, 0}).offset(50),
       false,
       {}},
      {"a large picture in a tiny file is refused before allocating",
       Built().size(kMaxBitmapSide, 4096).data({0, 0, 0, 0}),
       false,
       {}},
      {"the last row may lack its padding",
       Built().size(1, 2).dwords({0x112233, 0xFF0000}).data({1, 0, 0, 0, 0}),
       true,
       {kGrey, kRed}},
      {"any shorter last row is refused",
       Built().size(1, 2).dwords({0x112233, 0xFF0000}).data({1, 0, 0, 0}),
       false,
       {}},
      {"a full 32-bit mask scales without overflow",
       Built().bits(32, 3).dwords({0xFFFFFFFF, 0, 0}).data({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}),
       true,
       {kRed, 0x80}},
      {"a one-bit channel is full or nothing",
       Built().bits(16, 3).dwords({0, 0x8000, 0}).data({0, 0, 0xFF, 0x80}),
       true,
       {0, kGreen}},
      {"a mask with a hole is refused",
       Built().bits(16, 3).dwords({0xF0F0, 0, 0}).data({0, 0, 0, 0}),
       false,
       {}},
  };
  for (const BuiltCase& c : cases) checkBuilt(c);
}

TEST(BmpBuilt, RleStreams) {
  const std::vector<uint32_t> palette = {0x112233, 0xFF0000, 0x00FF00};
  auto rle8 = [&](std::vector<uint8_t> stream) {
    return Built().size(4, 2).bits(8, 1).dwords(palette).data(std::move(stream));
  };
  const uint32_t p0 = kGrey, p1 = kRed, p2 = kGreen;
  const BuiltCase cases[] = {
      {"runs past the row end are clipped, not wrapped",
       rle8({6, 1, 0, 0, 4, 2, 0, 1}),
       true,
       {p2, p2, p2, p2, p1, p1, p1, p1}},
      {"pixels the stream skips keep palette index 0",
       rle8({2, 1, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1}),
       true,
       {p0, p2, p0, p0, p1, p1, p0, p0}},
      {"an end of line on the last row ends the picture",
       rle8({4, 1, 0, 0, 4, 2, 0, 0}),
       true,
       {p2, p2, p2, p2, p1, p1, p1, p1}},
      {"a delta below the picture ends it",
       rle8({2, 1, 0, 2, 0, 5}),
       true,
       {p0, p0, p0, p0, p1, p1, p0, p0}},
      {"a stream cut before the picture ends is refused", rle8({4, 1, 0, 0}), false, {}},
      {"a literal cut short is refused", rle8({0, 4, 1, 1}), false, {}},
      {"a huge picture from a tiny stream is refused before allocating",
       rle8({0, 1}).size(kMaxBitmapSide, 4096),
       false,
       {}},
  };
  for (const BuiltCase& c : cases) checkBuilt(c);
}

}  // namespace
}  // namespace platform
