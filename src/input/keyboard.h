// The keyboard and the two joysticks: snapshots of the keys, key waits, joystick readings.
#pragma once

#include <cstdint>

#include "platform/result_codes.h"

// DirectInput key codes the screens test by themselves.
constexpr uint8_t DIK_ESCAPE = 0x01;
constexpr uint8_t DIK_RETURN = 0x1C;
constexpr uint8_t DIK_SPACE = 0x39;
constexpr uint8_t DIK_F1 = 0x3B;
constexpr uint8_t DIK_F2 = 0x3C;
constexpr uint8_t DIK_PAUSE = 0xC5;
constexpr uint8_t DIK_UP = 0xC8;
constexpr uint8_t DIK_DOWN = 0xD0;

// Joystick directions as JoyRead gives them.
enum JoyDirection : int32_t {
  kJoyLeft = 0,
  kJoyRight = 1,
  kJoyCentre = 2,
  kJoyUp = 3,
  kJoyDown = 4,
  kJoyUpRight = 5,
  kJoyUpLeft = 6,
  kJoyDownRight = 7,
  kJoyDownLeft = 8,
};

struct Input {
  bool keyboard;          // the keyboard is open
  uint8_t keyState[256];  // the last snapshot; bit 7 set while a key is held
  uint32_t joyResult;     // result of the last joystick reading (0 = read)
  int32_t joyDirection;   // direction of the last joystick reading
  int32_t joyButtons[6];  // buttons 1 to 6: their mask bit when pressed, 0 when not
  uint32_t joyPressed;    // every button of the last reading: bit k is button k + 1
};

extern Input input;

// Program entry, once after the window exists: true when the keyboard can be read.
bool DIInit();
// Releases the keyboard device; the program's normal end leaves it open.
void DIShutdown();
// Screens and fighters: a fresh snapshot into keyState; the read's result (0 when read).
HResult DIReadKeys();
// Menus waiting for a key: the lowest code of a key held, or 0 when none is held or the
// keyboard cannot be read ("Keyboard Fault." is then logged). It rests a millisecond first.
// Loops that wait on it also stop when QuitPending() says the window was closed, so a closed
// window never hangs them.
uint8_t DIGetKey();
// Menus, for each read they act on: DIReadKeys, except that a key that went down since the
// keyboard was last read (by this, DIReadKeys or DIGetKey; the waits below do not count) reads as
// held even when it was let go again, so the shortest tap is seen, and seen once.
HResult DIReadMenuKeys();
// Menus waiting for a key: DIGetKey over DIReadMenuKeys.
uint8_t DIGetMenuKey();
// A screen opening: presses made before now are not its to take (a key still held is).
void DIForgetPresses();
// Every loop that reads the keyboard until a key is held or let go, between two reads: a rest
// of up to 50 ms, cut short by a key going down or up or a window message, so a held key or a
// frozen game does not keep a processor core busy.
void KeyWaitRest();
// Menus and the pause freeze after acting on a read (DIReadMenuKeys, DIGetMenuKey, DIReadKeys or
// DIGetKey): reads into keyState until each key that read saw down has been let go, or the
// window was closed, or the keyboard failed ("Keyboard Fault." is logged; KeyboardFailed says
// so). A key let go and pressed again meanwhile counts as let go, and a key that went down after
// that read is not waited for: the next read takes either press. With first (and second) given,
// only those keys of the read are waited for. One action a press: a held key does not repeat.
void WaitForKeysUp(uint8_t first = 0, uint8_t second = 0);
// Menus as they open: the same for the keys held as it is called.
void WaitForHeldKeysUp();
// The title and options menus: reads the keyboard into keyState until neither key is held
// (second 0: only the first), resting between reads; a closed window ends the wait too. kOk, or
// the result of the read that failed (not logged: each screen reports it its own way).
HResult WaitWhileHeld(uint8_t first, uint8_t second = 0);
// File readers between items: true while Escape is not held; false when it is held or the
// keyboard cannot be read (its result name is logged).
bool EscapeUp();
// Fighters, once per frame: reads joystick 1 or 2 into joyDirection and joyButtons. Always
// true; no joystick reads as centre with no buttons.
bool JoyRead(int32_t joystick);
// Pads read as keys, for the screens: the key each direction and button of a pad stands for.
constexpr int kPadKeyButtons = 8;  // buttons 1 to 8; a pad's Start is button 7, Back button 8
struct PadKeys {
  uint8_t up = 0, down = 0, left = 0, right = 0;  // 0: the direction stands for no key
  uint8_t buttons[kPadKeyButtons] = {};           // button k + 1's key; 0 for none
};
// The menus' pad: its directions are the arrow keys, button 1 and Start Return, button 2 Escape.
PadKeys MenuPadKeys();
// While one is alive every keyboard read (DIReadKeys, DIGetKey, the menu reads and the waits;
// EscapeUp excepted) also reads the pads it maps, and a direction or button held reads as its key
// held, as long as it is held. Without one, or with no pad plugged, the reads are the keyboard's
// alone. Nested ones replace the outer maps until they end (no maps at all: the pads read as no
// keys, as on the screens that read the pads themselves).
class PadAsKeys {
 public:
  PadAsKeys();  // no pad reads as keys
  explicit PadAsKeys(const PadKeys& both);
  PadAsKeys(const PadKeys& first, const PadKeys& second);
  ~PadAsKeys();
  PadAsKeys(const PadAsKeys&) = delete;
  PadAsKeys& operator=(const PadAsKeys&) = delete;

 private:
  PadKeys previous_[2];
  bool previousOn_;
};

// A screen back from one that read the pads itself: reads the pads alone (the keyboard's state
// and presses are left as they are) until none holds a key of the maps alive, resting between
// reads, or the window was closed.
void WaitForPadKeysUp();

// Whether the window was closed: every wait loop ends when it says so.
bool QuitPending();
// Whether the last keyboard read failed ("Keyboard Fault." was logged): loops waiting for a
// key end too, instead of waiting (and logging) for ever.
bool KeyboardFailed();
