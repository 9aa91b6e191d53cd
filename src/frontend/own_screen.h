// The parts of the game's own screens (the online screen, the replay browser): presses read
// from the keyboard and the first pad, a frame at a time, the frame's end and a highlight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/text_font.h"

#include "input/key_files.h"
#include "input/keyboard.h"

// One frame's presses: keys and pad buttons that went down since the frame before.
struct Presses {
  bool up = false, down = false, left = false, right = false;
  bool choose = false;        // Return, player one's Fist, pad button 1
  bool back = false;          // Escape, player one's Foot, pad button 2
  bool pick = false;          // the letter grid's cell: Space, pad button 1
  bool erase = false;         // Backspace, pad button 2
  bool padBack = false;       // pad button 2 (in a field with nothing typed: back)
  std::vector<uint8_t> keys;  // every key that went down
};

// Reads the keyboard (every tap seen once) and the first pad, a frame at a time.
// Reads the keyboard (every tap seen once) and the first pad, a frame at a time.
class PressReader {
 public:
  // A screen opening: what is held now (the key that opened it) is not pressed.
  void begin();
  // False when the keyboard failed. typing: a field takes the keys (player one's keys do not
  // move, Space and the pad's buttons pick and erase).
  bool read(Presses& p, bool typing);

 private:
  uint8_t before_[256] = {};
  uint32_t padBefore_ = 0;
  int32_t directionBefore_ = kJoyCentre;
  int32_t p1_[kKeyBindings] = {};
};

// Shows the frame drawn and waits for the next; false when the window was closed.
bool EndScreenFrame();
// A box on the back surface: white behind a chosen line, or another colour (black under a
// question over a list).
void HighlightBox(int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint16_t colour = 0xFFFF);
// A text `scale` times its size (smaller when it would not fit the screen's width), centred at
// cx.
void PutScaledText(const std::string& line, int32_t cx, int32_t y, int32_t scale,
                   const TextFont& font);
