// The pad set-up screen: the six fighting buttons of pad 1 or 2, pressed on the pad itself.
#pragma once

#include <cstdint>

// DirectInput code of the key that opens it from the options screen.
constexpr uint8_t DIK_G = 0x22;
// The options screen's bottom line, naming that key.
constexpr const char* kPadSetupHint = "G SETS UP A GAMEPAD";

// The options screen, on G. Asks for a button on the pad to set up (which pad it is: 1, the
// left side's, or 2), then for each fighting action in turn; a button already taken is refused.
// After the sixth it writes the pad's file and the game plays with it at once. Escape on the
// keyboard, a closed window or a failing keyboard cancels and keeps the old file. Returns once
// every key is let go (a closed window: at once, the quit left for the options screen).
void PadSetup();
