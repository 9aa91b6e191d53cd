// Input as data: what each side holds in one frame, read once a frame from the keyboard and
// the joysticks (or, later, from a recording or the network) and handed to the fight's step.
#pragma once

#include <cstdint>
#include <type_traits>

#include "input/key_files.h"

// Key file order of a side's bindings: bit k of SideInput::keys is binding k.
enum Binding : int {
  kBindUp,
  kBindDown,
  kBindLeft,
  kBindRight,
  kBindFist,
  kBindFoot,
  kBindKiShot,
  kBindKiPowerup,
  kBindTravel,
  kBindFlickstep,
};

struct SideInput {
  uint16_t keys;          // bit k: binding k is held
  uint8_t joy_direction;  // the joystick's direction (kJoyCentre when none)
  uint8_t joy_buttons;    // bit k: the pad plays fighting action k (Fist ... Flickstep)
};

struct FrameInput {
  SideInput sides[2];
};

static_assert(std::is_trivially_copyable_v<FrameInput>, "a recorded frame is a copy");

// Nothing held and the joystick centred: a side no player steers.
SideInput IdleInput();

// The battle and training, once a frame for each side a player steers: reads the keyboard
// through the side's bindings (a failed read is logged and holds nothing) and the side's
// joystick (1 or 2), whose buttons play the actions its pad file gives them (PadButtonsOf).
SideInput ReadSideInput(const int32_t (&bindings)[kKeyBindings], int32_t joystick);
