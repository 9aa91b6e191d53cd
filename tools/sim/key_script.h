// Key scripts: keyboard and joystick events by frame or by virtual time, one a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace sim {

struct ScriptEvent {
  bool byFrame = false;  // when counts flipped frames; otherwise virtual milliseconds
  uint32_t when = 0;
  bool joystick = false;
  uint8_t code = 0;  // keyboard events
  bool down = false;
  uint32_t joystickId = 0;  // joystick events: 0 for JOY1, 1 for JOY2
  platform::JoystickReading reading;
  int line = 0;
};

// Reads a script: "@FRAME KEY down|up", "MS KEY down|up", "@FRAME JOY1|JOY2 X Y BUTTONS",
// "#" comments. KEY is a key name or 0xNN. False with "line N: reason" in error.
bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace sim
