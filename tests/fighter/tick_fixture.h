// Two fighters built in memory for the tick, drawing and combat tests: rows, frames, one sprite
// with a surface whose pixels tell where they came from, and short wave files.
#pragma once

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "content/image_cache.h"
#include "fighter/warrior.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "support/fighter_content.h"
#include "support/test_env.h"

namespace platform {

inline bool operator==(const Rect& p, const Rect& q) {
  return p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

}  // namespace platform

namespace tickfix {

constexpr uint16_t kKey = 0xF81F;
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

// Each fighter is far too big for the stack.
inline Warrior first;
inline Warrior second;

// The pixel at column x, row y of every test image: never black, never the key.
inline uint16_t imagePixel(int32_t x, int32_t y) {
  return uint16_t(0x8000 | (x << 5) | (y & 31));
}

// A plain frame showing sprite, stepping dx forward and dy down, taking commands.
inline FrameRecord frame(int32_t sprite = 0, int32_t dx = 0, int32_t dy = 0, char event = 'M') {
  FrameRecord f{};
  f.sprite = sprite;
  f.dx = dx;
  f.dy = dy;
  f.event = event;
  f.reaction = 'A';
  f.control = 1;
  f.hit_class = 'x';
  f.vulnerable = 'v';
  f.orientation = 'N';
  return f;
}

// An attack frame of sprite 0.
inline FrameRecord hit(int32_t damage, char reaction = 'B', char event = 'A') {
  FrameRecord f = frame(0, 0, 0, event);
  f.hit_class = 'h';
  f.damage = damage;
  f.reaction = reaction;
  return f;
}

// Row n plays values (frames, and the data entries behind 'H' and 'F' frames), then next.
inline void setRow(Warrior& w, int32_t n, std::initializer_list<int32_t> values, int32_t next) {
  AnimationRow& row = testenv::formOf(w).animations[n];
  row = AnimationRow{};
  int32_t k = 0;
  for (int32_t v : values) row.steps[k++] = v;
  row.steps[k] = next;
  row.steps[k + 1] = -1;
  row.last = k - 1;
  row.defined = 1;
  row.next = next;
}

// Makes surface image of form 0: width by height test pixels with the key colour set.
inline void giveImage(Warrior& w, int32_t image, int32_t width, int32_t height) {
  platform::Surface* s = platform::Surface::create(uint32_t(width), uint32_t(height),
                                                   platform::DDSCAPS_OFFSCREENPLAIN);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) s->row(y)[x] = imagePixel(x, y);
  platform::ColorKey key{kKey, kKey};
  s->SetColorKey(platform::DDCKEY_SRCBLT, &key);
  if (testenv::contentOf(w).image_surfaces[0][image] != nullptr)
    testenv::contentOf(w).image_surfaces[0][image]->Release();
  testenv::contentOf(w).image_surfaces[0][image] = s;
}

// A fighter with nothing but a stance: row 1 plays frame 1, showing sprite 0, a 40 by 30
// image hung from the anchor's bottom centre.
inline void makeFighter(Warrior& w, const char* name) {
  testenv::bindEmpty(w);
  for (AnimationRow& row : testenv::formOf(w).animations) row.next = 1;
  for (FrameRecord& f : testenv::formOf(w).frames) {
    f.sprite = -1;
    f.event = 'M';
    f.hit_class = 'x';
  }
  std::strcpy(w.status.name, name);
  testenv::formOf(w).frames[1] = frame(0);
  setRow(w, 1, {1}, 1);
  testenv::formOf(w).sheet.sprites[0] = {0, -kWidth / 2, -kHeight};
  testenv::formOf(w).sheet.images[0] = {"", kWidth, kHeight, 1};
  w.blt_fx.size = 100;
  w.mirror = 'n';
  giveImage(w, 0, kWidth, kHeight);
}

inline void releaseFighter(Warrior& w) {
  for (auto& form : testenv::contentOf(w).image_surfaces)
    for (platform::Surface*& s : form)
      if (s != nullptr) {
        s->Release();
        s = nullptr;
      }
  testenv::contentOf(w).Free_Sound_Bank();
}

// Sets the base animation to start at pos on the next advance.
inline void play(Warrior& w, int32_t anim, int32_t pos = -1) {
  w.status.anim = anim;
  w.status.anim_pos = pos;
  w.hold_first_frame = 0;
}

// A 16-bit mono PCM wave lasting ms milliseconds (1000 bytes a second).
inline void writeWave(const std::string& path, uint32_t ms) {
  uint32_t bytes = ms;
  std::vector<uint8_t> w = {'R',  'I', 'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E', 'f', 'm',
                            't',  ' ', 16,  0,   0, 0, 1,  0, 1,   0,   0xF4, 1,   0,   0,
                            0xE8, 3,   0,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
  for (int i = 0; i < 4; ++i) w.push_back(uint8_t(bytes >> (8 * i)));
  w.resize(w.size() + bytes, 0);
  uint32_t riff = uint32_t(w.size() - 8);
  for (int i = 0; i < 4; ++i) w[4 + i] = uint8_t(riff >> (8 * i));
  testenv::writeBinary(path, w);
}

inline bool playing(platform::SoundBuffer* buffer) {
  uint32_t status = 0;
  buffer->GetStatus(&status);
  return status == platform::DSBSTATUS_PLAYING;
}

// Every test starts with the two fighters reset on their sides (x 100 facing right, x 220
// facing left), the display open and sound on.
class FighterTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    input = {};
    ASSERT_TRUE(DIInit());  // the content readers look at Escape
    sound = {};
    WriteDefaultKeys();
    makeFighter(a, "Ayla");
    makeFighter(b, "Brann");
    testenv::makeRivals(a, b);
    a.Reset(0, b.status);
    b.Reset(1, a.status);
  }
  void TearDown() override {
    releaseFighter(a);
    releaseFighter(b);
    ClearImageCache();
    GameTest::TearDown();
  }

  // The whole back buffer is black.
  static bool backIsBlack() {
    const platform::Surface& back = *display.back;
    for (int32_t y = 0; y < back.height(); ++y)
      for (int32_t x = 0; x < back.width(); ++x)
        if (back.row(y)[x] != 0) return false;
    return true;
  }

  Warrior& a = first;
  Warrior& b = second;
};

}  // namespace tickfix
