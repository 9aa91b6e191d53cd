// The front-end screens' fixture: an 800 by 600 capable display, the keyboard, silent devices,
// a small menu font, keys scripted relative to the start, and every presented frame seen.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "platform/surface.h"
#include "support/test_env.h"

namespace frontend_test {

// Key codes of the letters and digits the tests press.
constexpr uint8_t kKeyA = 0x1E;
constexpr uint8_t kKeyE = 0x12;
constexpr uint8_t kKeyX = 0x2D;
constexpr uint8_t kKeyS = 0x1F;
constexpr uint8_t kKeyD = 0x20;
constexpr uint8_t kKey1 = 0x02;

// A pixel of a presented frame for a colour given as 0xRRGGBB.
inline uint16_t pixel(uint32_t rrggbb) {
  uint32_t r = (rrggbb >> 16) & 0xFF, g = (rrggbb >> 8) & 0xFF, b = rrggbb & 0xFF;
  return platform::rgbTo565(r | g << 8 | b << 16);
}
constexpr uint32_t kWhite = 0xFFFFFF;

// Menu font: every letter 8 by 16, its left half green and its right half the key colour, so
// a highlight behind a text shows through every other column.
constexpr int32_t kGlyphWidth = 8;
constexpr int32_t kGlyphHeight = 16;
constexpr uint32_t kInk = 0x00FF00;
inline void writeMenuFont() {
  std::vector<uint32_t> rows;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x) rows.push_back(x < kGlyphWidth / 2 ? kInk : 0xFF00FF);
  std::string text = "255 0 255\n";
  for (int i = 0; i < 26; ++i) {
    std::string name = std::string("glyphs/") + char('a' + i) + ".bmp";
    testenv::writeBinary(name, testenv::makeBmp24(kGlyphWidth, kGlyphHeight, rows));
    text += std::string("glyphs\\") + char('a' + i) + ".bmp\n";
  }
  testenv::writeFile("fonts/menufont.dat", text);
}

// A picture of one colour.
inline void writeSolidBmp(const std::string& path, int w, int h, uint32_t rrggbb) {
  testenv::writeBinary(path,
                       testenv::makeBmp24(w, h, std::vector<uint32_t>(size_t(w * h), rrggbb)));
}

// With VANTOREL_FRAME_DIR set, the last frame is written there as a BMP to look at.
inline void dumpFrame(const platform::Frame& f, const std::string& name) {
  const char* dir = std::getenv("VANTOREL_FRAME_DIR");
  if (dir == nullptr) return;
  std::vector<uint32_t> rows;
  for (uint16_t p : f.pixels) {
    uint32_t c = platform::rgb565ToColorref(p);  // 0x00BBGGRR
    rows.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
  }
  std::vector<uint8_t> bmp = testenv::makeBmp24(f.width, f.height, rows);
  std::ofstream out(std::filesystem::path(dir) / (name + ".bmp"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
}

// Hands every presented frame to the test as it is shown.
class RecordingBackend : public platform::HeadlessBackend {
 public:
  std::function<void(const platform::Frame&)> onFrame;
  void present(const platform::Surface& front) override {
    HeadlessBackend::present(front);
    if (onFrame) onFrame(lastFrame());
  }
};

}  // namespace frontend_test

class FrontendTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    platform::installBackend(&screen);
    openQuietDevices();
    screen.setClock(t0);
    frontend_test::writeMenuFont();
  }
  // A key held from t0 + from until t0 + until.
  void hold(uint8_t code, uint32_t from, uint32_t until) {
    screen.holdKey(code, t0 + from, t0 + until);
  }
  // Presses, one after another, each held for 20 ms, from t0 + from every gap ms.
  void pressInTurn(const std::vector<uint8_t>& keys, uint32_t from, uint32_t gap) {
    for (size_t i = 0; i < keys.size(); ++i)
      hold(keys[i], from + uint32_t(i) * gap, from + uint32_t(i) * gap + 20);
  }
  uint32_t elapsed() { return screen.tickCount() - t0; }
  const platform::Frame& frame() { return screen.lastFrame(); }

  static constexpr uint32_t t0 = 1000;
  frontend_test::RecordingBackend screen;
};
