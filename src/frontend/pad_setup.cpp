// The pad set-up screen: which pad, then its six fighting buttons, answered on the pad.
#include "frontend/pad_setup.h"

#include <bit>
#include <iterator>

#include "frontend/options_menu.h"
#include "graphics/display.h"
#include "graphics/text_font.h"
#include "input/keyboard.h"
#include "input/pad_buttons.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"

namespace {

static_assert(std::size(kPadPrompts) == kPadActions);

struct Setup {
  int32_t pad = 0;            // 1 or 2 once chosen
  int action = 0;             // the action asked for next
  PadButtons chosen = {};     // the buttons given so far
  uint32_t taken = 0;         // bit b - 1: button b is given
  uint32_t held[kPads] = {};  // each pad's buttons down at the last reading
  bool plugged[kPads] = {};
  bool refused = false;  // the last button pressed was already given
};

// Each pad's buttons that went down since the last reading.
void readPads(Setup& s, uint32_t (&pressedNow)[kPads]) {
  for (int p = 0; p < kPads; ++p) {
    JoyRead(p + 1);
    s.plugged[p] = input.joyResult == 0;
    const uint32_t down = s.plugged[p] ? input.joyPressed : 0;
    pressedNow[p] = down & ~s.held[p];
    s.held[p] = down;
  }
}

void draw(const Setup& s, const TextFont& font) {
  const int32_t h = font.max_height;
  auto line = [&font](int32_t y, PadSetupText t) { Put_Text(0, y, kPadSetupTexts[t], 'l', font); };
  if (s.pad == 0) {
    line(0, kPressAButton);
    line(h, kOnThePad);
    if (!s.plugged[0] && !s.plugged[1]) line(3 * h, kNoGamepad);
  } else {
    Put_Text(0, 0, kPadPrompts[s.action], 'l', font);
    line(h, s.pad == 1 ? kOnTheLeftPad : kOnTheRightPad);
    if (s.refused) line(2 * h, kButtonTaken);
    if (!s.plugged[s.pad - 1]) line(3 * h, kPadUnplugged);
  }
  line(display.height - h, kEscapeCancels);
}

// True once the six buttons are given.
bool takeButtons(Setup& s, const uint32_t (&pressedNow)[kPads]) {
  if (s.pad == 0) {
    // The pad whose button goes down first is the one to set up; that press answers no prompt.
    for (int p = 0; p < kPads && s.pad == 0; ++p)
      if (pressedNow[p] != 0) s.pad = p + 1;
    return false;
  }
  const uint32_t pressed = pressedNow[s.pad - 1];
  if (pressed == 0) return false;
  // One answer a frame: of buttons pressed together, the lowest.
  const int32_t button = std::countr_zero(pressed) + 1;
  s.refused = (s.taken & (1u << (button - 1))) != 0;
  if (s.refused) return false;
  s.chosen.button[s.action] = button;
  s.taken |= 1u << (button - 1);
  return ++s.action == kPadActions;
}

// The screen's frames; true when the six buttons were given, false when cancelled or the window
// was closed (quit true).
bool runSetup(Setup& s, const TextFont& font, bool& quit) {
  uint32_t pressedNow[kPads];
  readPads(s, pressedNow);  // buttons already down when the screen opens answer nothing
  for (;;) {
    BeginFrame();
    DDClearSurface(display.back);
    draw(s, font);
    if (display.primary == nullptr ||
        display.primary->Flip(nullptr, platform::DDFLIP_WAIT) != kOk) {
      LogError("attract mode flip failed.");
      return false;
    }
    int32_t exitCode = 0;
    if (!FrameWait(exitCode)) {
      quit = true;
      return false;
    }
    if (DIReadMenuKeys() != kOk) {
      LogError("Keyboard Fault.");
      return false;
    }
    if ((input.keyState[DIK_ESCAPE] & 0x80) != 0) return false;
    readPads(s, pressedNow);
    if (takeButtons(s, pressedNow)) return true;
  }
}

}  // namespace

void PadSetup() {
  static TextFont font;
  if (!GetMenuTextFont(font, "Unable to get pad set-up font.")) return;
  // The G that opened the screen is let go first.
  WaitForKeysUp();
  // The pads' buttons are what this screen asks for, not keys.
  const PadAsKeys padsAsPads;
  Setup setup;
  bool quit = false;
  if (!KeyboardFailed() && runSetup(setup, font, quit) &&
      WritePadButtons(kPadFiles[setup.pad - 1], setup.chosen))
    LoadPadButtons();
  DDClearSurface(display.back);
  Free_TextFont(font);
  // The Escape that cancelled must not leave the options screen too.
  if (!quit && !KeyboardFailed()) WaitForKeysUp();
}
