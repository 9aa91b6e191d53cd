// The pad set-up screen: the six fighting buttons of pad 1 or 2, pressed on the pad itself.
#pragma once

#include <cstdint>

// DirectInput code of the key that opens it from the options screen.
constexpr uint8_t DIK_G = 0x22;
// The options screen's bottom line, naming that key (drawn in the menu text font).
constexpr const char* kPadSetupHint = "G SETS UP A GAMEPAD";

// Every text the pad set-up screen shows, in the menu text font.
enum PadSetupText {
  kPressAButton,
  kOnThePad,
  kNoGamepad,
  kOnTheLeftPad,
  kOnTheRightPad,
  kButtonTaken,
  kPadUnplugged,
  kEscapeCancels,
  kPadSetupTextCount
};
constexpr const char* kPadSetupTexts[kPadSetupTextCount] = {
    "PRESS A BUTTON",   "ON THE PAD TO SET UP", "NO GAMEPAD IS PLUGGED IN",  "ON THE LEFT PAD",
    "ON THE RIGHT PAD", "THAT BUTTON IS TAKEN", "THE PAD IS NOT PLUGGED IN", "ESCAPE CANCELS"};
// The prompt for each fighting action in turn.
constexpr const char* kPadPrompts[] = {"PRESS FIST STRIKE", "PRESS FOOT STRIKE", "PRESS KI SHOT",
                                       "PRESS KI POWERUP",  "PRESS TRAVEL",      "PRESS FLICKSTEP"};

// The options screen, on G. Asks for a button on the pad to set up (which pad it is: 1, the
// left side's, or 2), then for each fighting action in turn; a button already taken is refused.
// After the sixth it writes the pad's file and the game plays with it at once. Escape on the
// keyboard, a closed window or a failing keyboard cancels and keeps the old file. Returns once
// every key is let go (a closed window: at once, the quit left for the options screen).
void PadSetup();
