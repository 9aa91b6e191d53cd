// The own screens' parts: presses, the frame's end and the highlight.
#include "frontend/own_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/display.h"
#include "input/keyboard.h"
#include "shell/frame_pacing.h"

namespace {

// Turns raw keyboard and pad state into one frame's presses, and draws highlights and enlarged
// text on the back surface. A screen calls begin once on opening, then read once a frame. Each
// read compares the state now with the state kept from the call before, so something held down
// counts once. EndScreenFrame then shows what was drawn and waits.
constexpr uint8_t kKeyBack = 0x0E;  // Backspace
constexpr uint8_t kKeyLeft = 0xCB;
constexpr uint8_t kKeyRight = 0xCD;

bool down(const uint8_t* state, uint8_t code) {
  // Code 0 stands for no key, so the entries of p1_ left at zero when there is no key file never
  // count as down.
  return code != 0 && (state[code] & 0x80) != 0;
}

}  // namespace

void PressReader::begin() {
  DIForgetPresses();
  DIReadMenuKeys();
  std::memcpy(before_, input.keyState, sizeof before_);
  JoyRead(1);
  // A pad that doesn't answer counts as centred with nothing held, here and in read.
  padBefore_ = input.joyResult == 0 ? input.joyPressed : 0;
  directionBefore_ = input.joyResult == 0 ? input.joyDirection : kJoyCentre;
  // Player one's keys move and choose too, outside the typed fields.
  std::memset(p1_, 0, sizeof p1_);
  if (KeyBindingsThere(kPlayerKeyFiles[0])) ReadKeyCodes(kPlayerKeyFiles[0], p1_, kKeyBindings);
}

bool PressReader::read(Presses& p, bool typing) {
  p = {};
  if (DIReadMenuKeys() != kOk) return false;
  const uint8_t* now = input.keyState;
  auto pressed = [&](uint8_t code) { return down(now, code) && !down(before_, code); };
  for (int c = 1; c < 256; ++c)
    if (pressed(uint8_t(c))) p.keys.push_back(uint8_t(c));
  // While typing, player one's keys give no moves or choices, since they may be letters; the
  // arrows, Return and Escape still work.
  auto own = [&](int i) { return !typing && pressed(uint8_t(p1_[i] & 0xFF)); };
  p.up = pressed(DIK_UP) || own(0);
  p.down = pressed(DIK_DOWN) || own(1);
  p.left = pressed(kKeyLeft) || own(2);
  p.right = pressed(kKeyRight) || own(3);
  p.choose = pressed(DIK_RETURN) || own(4) || (!typing && pressed(DIK_SPACE));
  p.back = pressed(DIK_ESCAPE) || own(5);
  p.pick = typing && pressed(DIK_SPACE);
  p.erase = pressed(kKeyBack);
  std::memcpy(before_, now, sizeof before_);
  JoyRead(1);
  const bool plugged = input.joyResult == 0;
  const uint32_t buttons = plugged ? input.joyPressed : 0;
  const int32_t direction = plugged ? input.joyDirection : kJoyCentre;
  // Keeps only bits newly set: buttons 3 after 1 gives 2, so button 1, still held, isn't pressed
  // again.
  const uint32_t newButtons = buttons & ~padBefore_;
  // Any change of direction counts afresh: going from up to up-right gives both up and right,
  // though up was never let go.
  if (direction != directionBefore_) {
    p.up |= direction == kJoyUp || direction == kJoyUpLeft || direction == kJoyUpRight;
    p.down |= direction == kJoyDown || direction == kJoyDownLeft || direction == kJoyDownRight;
    p.left |= direction == kJoyLeft || direction == kJoyUpLeft || direction == kJoyDownLeft;
    p.right |= direction == kJoyRight || direction == kJoyUpRight || direction == kJoyDownRight;
  }
  if (typing) {
    p.pick |= (newButtons & 1u) != 0;
    p.erase |= (newButtons & 2u) != 0;
    // Set along with erase, so the caller can take the same button as back when the field is
    // empty.
    p.padBack = (newButtons & 2u) != 0;
  } else {
    p.choose |= (newButtons & 1u) != 0;
    p.back |= (newButtons & 2u) != 0;
  }
  padBefore_ = buttons;
  directionBefore_ = direction;
  return true;
}

bool EndScreenFrame() {
  if (display.primary != nullptr) display.primary->Flip(nullptr, platform::DDFLIP_WAIT);
  int32_t exitCode = 0;
  return FrameWait(exitCode);
}

void HighlightBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour) {
  platform::Rect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  platform::BltFx fx;
  fx.fillColor = colour;
  if (display.back != nullptr)
    display.back->Blt(&r, nullptr, nullptr, platform::DDBLT_COLORFILL, &fx);
}

// Drawn at the screen's top left (what was there
// kept aside and put back), then copied up.
void PutScaledText(const std::string& line, int32_t cx, int32_t y, int32_t scale, const TextFont& font) {
  platform::Surface* back = display.back;
  if (back == nullptr) return;
  // A long line (an address typed) is drawn as large as fits.
  while (scale > 1 && Text_Width(line.c_str(), font) * scale > display.width) --scale;
  // At scale 1 a line may still be too wide; the cut keeps the copying inside the surface.
  const int32_t w = std::min(Text_Width(line.c_str(), font), display.width);
  const int32_t h = std::min(font.max_height, display.height);
  std::vector<uint16_t> kept(size_t(w * h)), ink(size_t(w * h));
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      kept[size_t(j * w + i)] = back->row(j)[i];
      // Blanked so that afterwards any pixel not 0 belongs to the text.
      back->row(j)[i] = 0;
    }
  Put_Text(0, 0, line.c_str(), 'l', font);
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      ink[size_t(j * w + i)] = back->row(j)[i];
      back->row(j)[i] = kept[size_t(j * w + i)];
    }
  // With w 100, scale 3 and cx 400, left is 250 and the text covers columns 250 to 549.
  const int32_t left = cx - w * scale / 2;
  for (int32_t j = 0; j < h * scale; ++j) {
    const int32_t row = y + j;
    if (row < 0 || row >= display.height) continue;
    uint16_t* out = back->row(row);
    for (int32_t i = 0; i < w * scale; ++i) {
      const int32_t x = left + i;
      // Each source pixel becomes a square of scale by scale: at scale 3, columns 0 to 2 read
      // source column 0. Zero pixels are skipped, leaving the background visible.
      const uint16_t p = ink[size_t((j / scale) * w + i / scale)];
      if (x >= 0 && x < display.width && p != 0) out[x] = p;
    }
  }
}
