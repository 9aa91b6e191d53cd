// The SDL backend's keyboard snapshot and its two joysticks.
#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_backend_impl.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_pad_mappings.h"

namespace platform {

namespace {

// Axis values -32768..32767 as the game's 0..65535, small being left and up.
uint32_t axisPosition(Sint16 value) {
  return uint32_t(int32_t(value) + 32768);
}

// Marks a scancode pressed without Alt, telling apart the window keys with and without it.
constexpr int kNoAlt = 0x10000;

constexpr uint32_t kAxisMin = 0;
constexpr uint32_t kAxisMax = 65535;

}  // namespace

HResult SdlBackend::openKeyboard() {
  return window_ != nullptr ? kOk : DIERR_NOTINITIALIZED;
}

// SDL keeps its own keyboard state, but only its video drivers can change it; the backend keeps
// its own from the same key events instead, which also lets an Alt+Enter keep its Enter.
void SdlBackend::handleKey(const SDL_KeyboardEvent& key) {
  const int scancode = key.keysym.scancode;
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return;
  uint8_t& held = keys_[size_t(scancode)];
  // A press or a release ends a wait for the keyboard; a key's repeats change nothing.
  if (key.type == SDL_KEYUP || key.repeat == 0) ++keyChanges_;
  if (key.type == SDL_KEYUP) {
    held = 0;
    return;
  }
  // The swallowed Enter's own repeats stay swallowed; a new press is judged afresh.
  if ((held & kKeySwallowed) != 0 && key.repeat != 0) return;
  // The window's own keys: the game never sees them, even once Alt is let go first.
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool first = key.repeat == 0;
  switch (alt ? scancode : scancode | kNoAlt) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (first) setFullScreen(!fullScreen());
      break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
      changeVolume(false, scancode == SDL_SCANCODE_UP ? kVolumeStep : -kVolumeStep);
      break;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
      changeVolume(true, scancode == SDL_SCANCODE_PAGEUP ? kVolumeStep : -kVolumeStep);
      break;
    case SDL_SCANCODE_F12:
      if (first) toggleScaling();
      break;
    case SDL_SCANCODE_F12 | kNoAlt:
      if (first) takeScreenshot();
      break;
    default:
      if (first) ++presses_[size_t(scancode)];
      held = kKeyHeld;
      return;
  }
  held = kKeySwallowed;
}

HResult SdlBackend::readKeyboard(uint8_t (&state)[256]) {
  if (window_ == nullptr) return DIERR_NOTINITIALIZED;
  pumpEvents();
  std::memset(state, 0, sizeof state);
  for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
    if ((keys_[size_t(scancode)] & kKeyHeld) == 0) continue;
    if (const uint8_t code = directInputCode(scancode)) state[code] = 0x80;
  }
  // While Alt is down an Enter belongs to the full-screen switch, whichever came first.
  if (state[directInputCode(SDL_SCANCODE_LALT)] || state[directInputCode(SDL_SCANCODE_RALT)]) {
    state[directInputCode(SDL_SCANCODE_RETURN)] = 0;
    state[directInputCode(SDL_SCANCODE_KP_ENTER)] = 0;
  }
  return kOk;
}

void SdlBackend::readKeyPresses(uint32_t (&presses)[256]) {
  pumpEvents();
  // As in the snapshot, an Enter that goes down while Alt is down is no press of the game's.
  const bool alt =
      (keys_[SDL_SCANCODE_LALT] & kKeyHeld) != 0 || (keys_[SDL_SCANCODE_RALT] & kKeyHeld) != 0;
  for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const uint32_t fresh = presses_[size_t(scancode)] - pressesTaken_[size_t(scancode)];
    pressesTaken_[size_t(scancode)] = presses_[size_t(scancode)];
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (alt && enter) continue;
    if (const uint8_t code = directInputCode(scancode)) pressesCounted_[code] += fresh;
  }
  std::copy(pressesCounted_.begin(), pressesCounted_.end(), presses);
}

void SdlBackend::startJoysticks() {
  // The game reads a joystick as it is, as its own calls did: SDL would otherwise freeze it at
  // its last position while another window has the focus, a direction held down included.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Joysticks are a bonus: without them both read as unplugged.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return;
  joysticksStarted_ = true;
  // Mappings must be known before a pad is opened: one opened as a plain joystick stays one.
  AddPadMappingFiles();
  attachJoysticks();
}

void SdlBackend::attachJoysticks() {
  if (!joysticksStarted_) return;
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0) continue;
    bool known = false;
    for (const JoystickSlot& s : joysticks_) known = known || s.id == id;
    if (known) continue;
    JoystickSlot* slot = nullptr;
    for (JoystickSlot& s : joysticks_) {
      if (s.id < 0) {
        slot = &s;
        break;
      }
    }
    if (slot == nullptr) continue;  // both taken: it waits for one to be pulled out
    if (SDL_IsGameController(index)) {
      slot->controller = SDL_GameControllerOpen(index);
      if (slot->controller != nullptr) {
        slot->joystick = SDL_GameControllerGetJoystick(slot->controller);
      }
    }
    if (slot->joystick == nullptr) slot->joystick = SDL_JoystickOpen(index);
    if (slot->joystick != nullptr) slot->id = id;
  }
}

void SdlBackend::detachJoystick(SDL_JoystickID id) {
  for (JoystickSlot& slot : joysticks_) {
    if (slot.id != id) continue;
    if (slot.controller != nullptr) {
      SDL_GameControllerClose(slot.controller);
    } else {
      SDL_JoystickClose(slot.joystick);
    }
    slot = JoystickSlot{};
  }
  // A device that found both slots taken gets the one just freed.
  attachJoysticks();
}

void SdlBackend::closeJoysticks() {
  for (JoystickSlot& slot : joysticks_) {
    if (slot.controller != nullptr) {
      SDL_GameControllerClose(slot.controller);
    } else if (slot.joystick != nullptr) {
      SDL_JoystickClose(slot.joystick);
    }
    slot = JoystickSlot{};
  }
}

uint32_t SdlBackend::readJoystick(uint32_t id, JoystickReading& out) {
  if (id >= joysticks_.size()) return JOYERR_PARMS;
  // The pump brings devices plugged in or pulled out, and the devices' new positions.
  pumpEvents();
  const JoystickSlot& slot = joysticks_[id];
  if (slot.id < 0 || SDL_JoystickGetAttached(slot.joystick) != SDL_TRUE) return JOYERR_UNPLUGGED;
  JoystickReading reading;
  if (SDL_GameController* pad = slot.controller) {
    reading.x = axisPosition(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    reading.y = axisPosition(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) reading.x = kAxisMin;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) reading.x = kAxisMax;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) reading.y = kAxisMin;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) reading.y = kAxisMax;
    constexpr SDL_GameControllerButton kButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                     SDL_CONTROLLER_BUTTON_B,
                                                     SDL_CONTROLLER_BUTTON_X,
                                                     SDL_CONTROLLER_BUTTON_Y,
                                                     SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                     SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                     SDL_CONTROLLER_BUTTON_START,
                                                     SDL_CONTROLLER_BUTTON_BACK};
    for (int k = 0; k < 8; ++k) {
      if (SDL_GameControllerGetButton(pad, kButtons[k])) reading.buttons |= 1u << k;
    }
  } else {
    reading.x = axisPosition(SDL_JoystickGetAxis(slot.joystick, 0));
    reading.y = axisPosition(SDL_JoystickGetAxis(slot.joystick, 1));
    for (int k = 0; k < 6; ++k) {
      if (SDL_JoystickGetButton(slot.joystick, k)) reading.buttons |= 1u << k;
    }
  }
  out = reading;
  return 0;
}

}  // namespace platform
