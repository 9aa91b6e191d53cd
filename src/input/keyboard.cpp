// The keyboard and joysticks over the backend.
#include "input/keyboard.h"

#include <cstring>

#include "platform/backend.h"
#include "shell/error_log.h"

Input input = {};

namespace {

// The codes DIGetKey reports, in ascending order: every key a keyboard may have.
constexpr bool isReportedKey(uint32_t code) {
  if (code >= 0x01 && code <= 0x53) return true;
  if (code >= 0x56 && code <= 0x58) return true;
  if (code >= 0x64 && code <= 0x66) return true;
  if (code >= 0x90 && code <= 0x97) return true;
  if (code >= 0xA0 && code <= 0xA2) return true;
  if (code >= 0xC7 && code <= 0xC9) return true;
  if (code >= 0xCF && code <= 0xD3) return true;
  if (code >= 0xDB && code <= 0xDF) return true;
  if (code >= 0xE5 && code <= 0xED) return true;
  switch (code) {
    case 0x70: case 0x73: case 0x79: case 0x7B: case 0x7D: case 0x7E: case 0x8D: case 0x99:
    case 0x9C: case 0x9D: case 0xA4: case 0xAE: case 0xB0: case 0xB2: case 0xB3: case 0xB5:
    case 0xB7: case 0xB8: case 0xC5: case 0xCB: case 0xCD: case 0xE3:
      return true;
    default:
      return false;
  }
}

constexpr uint32_t kDeadZoneLow = 0x4000;
constexpr uint32_t kDeadZoneHigh = 0xBFFF;
// The longest rest between two reads of a wait for the keyboard. A key going down or up, or a
// window message, ends it at once, so it is only the pace at which a waiting menu is redrawn.
constexpr uint32_t kKeyWaitRestMs = 50;

}  // namespace

bool DIInit() {
  HResult r = platform::backend().openKeyboard();
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  input.keyboard = true;
  DIForgetPresses();
  return true;
}

void DIShutdown() { input.keyboard = false; }

namespace {

bool lastReadFailed = false;

// The last read the game acted on: the keys it saw down and every key's presses up to it.
struct ActedRead {
  bool down[256];
  uint32_t presses[256];
};
ActedRead acted = {};

// The pads' keys while a PadAsKeys is alive.
PadKeys padKeys[2] = {};
bool padKeysOn = false;

// Sets the keys the pads hold in state; true when they hold any.
bool addPadKeys(uint8_t (&state)[256]) {
  if (!padKeysOn) return false;
  bool any = false;
  auto hold = [&state, &any](bool on, uint8_t code) {
    if (!on || code == 0) return;
    state[code] |= 0x80;
    any = true;
  };
  for (uint32_t pad = 0; pad < 2; ++pad) {
    platform::JoystickReading r;
    if (platform::backend().readJoystick(pad, r) != 0) continue;
    const PadKeys& k = padKeys[pad];
    hold(r.y < kDeadZoneLow, k.up);
    hold(r.y > kDeadZoneHigh, k.down);
    hold(r.x < kDeadZoneLow, k.left);
    hold(r.x > kDeadZoneHigh, k.right);
    for (int b = 0; b < kPadKeyButtons; ++b) hold((r.buttons >> b) & 1u, k.buttons[b]);
  }
  return any;
}

HResult readInto(uint8_t (&state)[256]) {
  HResult r = input.keyboard ? platform::backend().readKeyboard(state) : DIERR_NOTINITIALIZED;
  lastReadFailed = r != kOk;
  if (r == kOk) addPadKeys(state);
  return r;
}

// A read to act on, into keyState; with taps, a key pressed since the read before reads as held.
HResult readToAct(bool taps) {
  HResult r = readInto(input.keyState);
  if (r != kOk) return r;
  uint32_t presses[256];
  platform::backend().readKeyPresses(presses);
  for (int code = 0; code < 256; ++code) {
    if (taps && presses[code] != acted.presses[code]) input.keyState[code] |= 0x80;
    acted.down[code] = (input.keyState[code] & 0x80) != 0;
    acted.presses[code] = presses[code];
  }
  return kOk;
}

uint8_t lowestKeyHeld() {
  for (uint32_t code = 1; code < 256; ++code)
    if (isReportedKey(code) && (input.keyState[code] & 0x80)) return uint8_t(code);
  return 0;
}

// DIGetKey and DIGetMenuKey.
uint8_t getKey(bool taps) {
  // A millisecond's rest before the read, as every caller reads the keyboard just before; the
  // waits that call this again and again rest longer between calls (KeyWaitRest).
  platform::Backend& b = platform::backend();
  b.waitMessage(b.tickCount() + 1);
  if (readToAct(taps) != kOk) {
    LogError("Keyboard Fault.");
    return 0;
  }
  return lowestKeyHeld();
}

// The waits: keys the acted read saw down (first and second only, when given) that are still
// held and were not pressed again since.
void waitUntilUp(bool fromThisRead, uint8_t first, uint8_t second) {
  platform::Backend& b = platform::backend();
  for (;;) {
    b.waitMessage(b.tickCount() + 1);
    if (fromThisRead ? readToAct(false) != kOk : readInto(input.keyState) != kOk) {
      LogError("Keyboard Fault.");
      return;
    }
    fromThisRead = false;
    uint32_t presses[256];
    b.readKeyPresses(presses);
    bool waiting = false;
    for (uint32_t code = 1; code < 256 && !waiting; ++code)
      waiting = isReportedKey(code) && acted.down[code] &&
                (first == 0 || code == first || code == second) &&
                (input.keyState[code] & 0x80) != 0 && presses[code] == acted.presses[code];
    if (!waiting || QuitPending()) return;
    KeyWaitRest();
  }
}

}  // namespace

HResult DIReadKeys() { return readToAct(false); }

HResult DIReadMenuKeys() { return readToAct(true); }

void DIForgetPresses() {
  platform::backend().readKeyPresses(acted.presses);
  std::memset(acted.down, 0, sizeof acted.down);
}

bool KeyboardFailed() { return lastReadFailed; }

void KeyWaitRest() {
  // The rest ends early when a key goes down or up, so a wait still sees the key it waits for
  // at once, and for a window message; the loops also stop on QuitPending(), so closing the
  // window ends them at once.
  platform::Backend& b = platform::backend();
  b.waitMessage(b.tickCount() + kKeyWaitRestMs);
}

uint8_t DIGetKey() { return getKey(false); }

uint8_t DIGetMenuKey() { return getKey(true); }

void WaitForKeysUp(uint8_t first, uint8_t second) { waitUntilUp(false, first, second); }

void WaitForHeldKeysUp() { waitUntilUp(true, 0, 0); }

HResult WaitWhileHeld(uint8_t first, uint8_t second) {
  for (;;) {
    const HResult r = DIReadKeys();
    if (r != kOk) return r;
    const bool held =
        (input.keyState[first] & 0x80) || (second != 0 && (input.keyState[second] & 0x80));
    if (!held || QuitPending()) return kOk;
    KeyWaitRest();
  }
}

bool EscapeUp() {
  uint8_t state[256];
  HResult r = input.keyboard ? platform::backend().readKeyboard(state) : DIERR_NOTINITIALIZED;
  if (r != kOk) {
    LogDIResult(r);
    return false;
  }
  return (state[DIK_ESCAPE] & 0x80) == 0;
}

bool JoyRead(int32_t joystick) {
  input.joyDirection = kJoyCentre;
  std::memset(input.joyButtons, 0, sizeof input.joyButtons);
  input.joyPressed = 0;
  platform::JoystickReading reading;
  input.joyResult = platform::backend().readJoystick(uint32_t(joystick - 1), reading);
  if (input.joyResult != 0) return true;
  if (reading.y < kDeadZoneLow) input.joyDirection = kJoyUp;
  if (reading.y > kDeadZoneHigh) input.joyDirection = kJoyDown;
  if (reading.x < kDeadZoneLow) {
    input.joyDirection = kJoyLeft;
    if (reading.y < kDeadZoneLow) input.joyDirection = kJoyUpLeft;
    if (reading.y > kDeadZoneHigh) input.joyDirection = kJoyDownLeft;
  } else if (reading.x > kDeadZoneHigh) {
    input.joyDirection = kJoyRight;
    if (reading.y < kDeadZoneLow) input.joyDirection = kJoyUpRight;
    if (reading.y > kDeadZoneHigh) input.joyDirection = kJoyDownRight;
  }
  input.joyPressed = reading.buttons;
  for (int k = 0; k < 6; ++k) input.joyButtons[k] = int32_t(reading.buttons & (1u << k));
  return true;
}

void WaitForPadKeysUp() {
  for (;;) {
    uint8_t state[256] = {};
    if (!addPadKeys(state) || QuitPending()) return;
    KeyWaitRest();
  }
}

PadKeys MenuPadKeys() {
  constexpr uint8_t kLeft = 0xCB, kRight = 0xCD;
  PadKeys k;
  k.up = DIK_UP;
  k.down = DIK_DOWN;
  k.left = kLeft;
  k.right = kRight;
  k.buttons[0] = DIK_RETURN;
  k.buttons[1] = DIK_ESCAPE;
  k.buttons[6] = DIK_RETURN;
  return k;
}

PadAsKeys::PadAsKeys() : previous_{padKeys[0], padKeys[1]}, previousOn_(padKeysOn) {
  padKeysOn = false;
}

PadAsKeys::PadAsKeys(const PadKeys& both) : PadAsKeys(both, both) {}

PadAsKeys::PadAsKeys(const PadKeys& first, const PadKeys& second)
    : previous_{padKeys[0], padKeys[1]}, previousOn_(padKeysOn) {
  padKeys[0] = first;
  padKeys[1] = second;
  padKeysOn = true;
}

PadAsKeys::~PadAsKeys() {
  padKeys[0] = previous_[0];
  padKeys[1] = previous_[1];
  padKeysOn = previousOn_;
}

bool QuitPending() {
  platform::Backend& b = platform::backend();
  if (!b.peekMessage()) return false;
  // Only a quit stays in the queue once taken; other messages are left to default handling.
  return b.getMessage().kind == platform::MessageKind::Quit;
}
