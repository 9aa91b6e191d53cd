// The pads' fighting buttons: which button of pad 1 or 2 plays each of the six fighting actions,
// kept in "pad1.cfg" and "pad2.cfg" and set on the pad set-up screen.
#pragma once

#include <cstdint>
#include <type_traits>

constexpr int kPadActions = 6;         // Fist, Foot, Ki Shot, Ki Powerup, Travel, Flickstep
constexpr int32_t kPadButtonMax = 32;  // buttons 1 to 32: the bits of a joystick reading
constexpr int kPads = 2;
constexpr const char* kPadFiles[kPads] = {"pad1.cfg", "pad2.cfg"};
// The name each action has in a pad file, in action order.
constexpr const char* kPadActionNames[kPadActions] = {"fist",    "foot",   "kishot",
                                                      "powerup", "travel", "flickstep"};

struct PadButtons {
  int32_t button[kPadActions];  // the button (1 to 32) that plays each action; 0 for none
};

static_assert(std::is_trivially_copyable_v<PadButtons>, "a pad's buttons are a copy");

// A pad nobody set up: buttons 1 to 6 play the six actions in order.
PadButtons DefaultPadButtons();

// LoadPadButtons and the tests: reads a pad file. A missing file gives the defaults, silently.
// Each line is an action's name and a button number; a line that is not understood, names an
// unknown action or one given before, or a button outside 1 to 32 or already taken is logged
// and skipped. An action no line gives keeps its default button when that button is free, and
// otherwise has none (logged). A file too long to be a pad file is logged and gives the defaults.
PadButtons ReadPadButtons(const char* path);

// The pad set-up screen: writes the six actions' buttons, one "name button" line each. False
// (logged) when the file cannot be written.
bool WritePadButtons(const char* path, const PadButtons& pad);

// Program-wide: reads both pad files into the buttons ReadSideInput applies. ReadSideInput
// does it once by itself; the pad set-up screen again after writing a file.
void LoadPadButtons();

// ReadSideInput, each frame: the buttons of pad 1 or 2 as last loaded (the defaults for any
// other number).
const PadButtons& PadButtonsOf(int32_t pad);

// ReadSideInput: the six action flags (bit k: action k) a pad's pressed buttons (bit k: button
// k + 1) give.
uint8_t PadActionFlags(uint32_t pressed, const PadButtons& pad);
