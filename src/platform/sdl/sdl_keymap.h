// SDL scancodes to DirectInput key codes, for the SDL backend's keyboard snapshot.
#pragma once

#include <cstdint>

namespace platform {

// Called by the SDL backend for each key held, and by its tests: the DirectInput key code of
// an SDL scancode (extended keys with bit 7 set), or 0 for a key DirectInput has no code for.
uint8_t directInputCode(int sdlScancode);

}  // namespace platform
