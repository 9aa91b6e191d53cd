// Reading one side's input for a frame.
#include "input/frame_input.h"

#include "input/keyboard.h"
#include "input/pad_buttons.h"
#include "shell/error_log.h"

SideInput IdleInput() {
  return {0, uint8_t(kJoyCentre), 0};
}

SideInput ReadSideInput(const int32_t (&bindings)[kKeyBindings], int32_t joystick) {
  SideInput in = IdleInput();
  JoyRead(joystick);
  in.joy_direction = uint8_t(input.joyDirection);
  // The pad's own assignment of its buttons: buttons 1 to 6 in order for a pad nobody set up.
  in.joy_buttons = PadActionFlags(input.joyPressed, PadButtonsOf(joystick));
  HResult r = DIReadKeys();
  if (r != kOk) {
    LogDIResult(r);
    return in;
  }
  for (int k = 0; k < kKeyBindings; ++k) {
    // Bindings come from a file: a code outside the snapshot is simply never held.
    const int32_t code = bindings[k];
    if (code >= 0 && code < 256 && (input.keyState[code] & 0x80) != 0) in.keys |= uint16_t(1u << k);
  }
  return in;
}
