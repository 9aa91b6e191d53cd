// Tests of the SDL backend's keyboard snapshot and joysticks, with pushed key events and
// SDL's virtual joysticks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

#include "input/keyboard.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl/sdl_test_support.h"

namespace platform {
namespace {

using testing::gameWindow;

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = makeSdlBackend();
    ASSERT_TRUE(backend_->registerWindowClass("VTL")) << backend_->lastErrorText();
    ASSERT_EQ(backend_->createWindow("VTL", "Vantorel"), 1u) << backend_->lastErrorText();
    ASSERT_EQ(backend_->openKeyboard(), kOk);
  }

  // Pushing an event does not change SDL's own key state, so these tests reach the backend through
  // its event handling alone. Nothing is worked out from earlier pushes: mod has to be passed for
  // a key pressed with Alt, and repeat stays 0 even when the key is already down.
  static void pushKey(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(gameWindow());
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // The key codes held in a fresh snapshot; any byte other than 0 and 0x80 fails the test.
  std::vector<int> held() {
    uint8_t state[256];
    EXPECT_EQ(backend_->readKeyboard(state), kOk);
    std::vector<int> codes;
    // Codes are gathered in ascending order, so expected lists must be sorted by code and not by
    // the order of pushing: keypad Enter (0x9C) comes before Left (0xCB) though it is pushed after
    // it.
    for (int code = 0; code < 256; ++code) {
      EXPECT_TRUE(state[code] == 0 || state[code] == 0x80) << code;
      if (state[code] != 0) codes.push_back(code);
    }
    return codes;
  }

  static bool fullScreen() {
    return (SDL_GetWindowFlags(gameWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
  }

  std::unique_ptr<Backend> backend_;
};

using Codes = std::vector<int>;

TEST_F(SdlInputTest, SnapshotHoldsTheKeysDownByDirectInputCode) {
  EXPECT_EQ(held(), Codes{});
  pushKey(SDL_SCANCODE_LCTRL, true);
  pushKey(SDL_SCANCODE_A, true);
  pushKey(SDL_SCANCODE_LEFT, true);
  pushKey(SDL_SCANCODE_KP_ENTER, true);
  EXPECT_EQ(held(), (Codes{0x1D, 0x1E, 0x9C, 0xCB}));
  EXPECT_EQ(held(), (Codes{0x1D, 0x1E, 0x9C, 0xCB})) << "keys stay held between reads";
  pushKey(SDL_SCANCODE_A, false);
  pushKey(SDL_SCANCODE_KP_ENTER, false);
  // Repeats of a held key change nothing; keys without a code are not seen.
  pushKey(SDL_SCANCODE_LEFT, true);
  pushKey(SDL_SCANCODE_F20, true);
  EXPECT_EQ(held(), (Codes{0x1D, 0xCB}));
  pushKey(SDL_SCANCODE_LCTRL, false);
  pushKey(SDL_SCANCODE_LEFT, false);
  EXPECT_EQ(held(), Codes{});
}

TEST_F(SdlInputTest, TheEnterOfAltEnterIsNeverSeen) {
  pushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  pushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  // Alt (0x38) is reported as usual; only Enter (0x1C) is missing, while the window flag shows
  // that the switch took place.
  EXPECT_EQ(held(), Codes{0x38});
  EXPECT_TRUE(fullScreen());
  // Alt let go first: that Enter still belongs to the switch until it is released.
  pushKey(SDL_SCANCODE_LALT, false);
  EXPECT_EQ(held(), Codes{});
  pushKey(SDL_SCANCODE_RETURN, false);
  // Pushed without the Alt modifier, so this press must reach the snapshot and must not switch the
  // window back.
  pushKey(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(held(), Codes{0x1C}) << "a later Enter alone is a key";
  EXPECT_TRUE(fullScreen());

  // An Enter held before Alt is hidden while Alt is down, and back when Alt is let go.
  pushKey(SDL_SCANCODE_KP_ENTER, true);
  pushKey(SDL_SCANCODE_RALT, true, KMOD_RALT);
  // Both Enters, 0x1C from above and 0x9C, are still down here; the snapshot drops the two of them
  // and keeps right Alt.
  EXPECT_EQ(held(), Codes{0xB8});
  pushKey(SDL_SCANCODE_RALT, false);
  EXPECT_EQ(held(), (Codes{0x1C, 0x9C}));
  EXPECT_TRUE(fullScreen()) << "only a fresh press with Alt switches";
}

// A tap that is over before the next read still counts as a press; repeats and the Enter of
// Alt+Enter do not. A menu read then sees the tap once.
TEST_F(SdlInputTest, PressesAreCountedEvenWhenLetGoBeforeTheRead) {
  // The counts are running totals that a read does not clear: Alt's one press is already in when
  // 0x1C is asked for below, and is still 1 when 0x38 is asked for after it. Expected values
  // therefore count from the start of the test.
  auto presses = [&](int code) {
    uint32_t counts[256];
    backend_->readKeyPresses(counts);
    return counts[code];
  };
  pushKey(SDL_SCANCODE_D, true);
  pushKey(SDL_SCANCODE_D, false);
  pushKey(SDL_SCANCODE_D, true);
  pushKey(SDL_SCANCODE_D, false);
  // This read takes in all four events. Both taps are over, so the snapshot is empty, yet the two
  // presses must remain in the counts.
  EXPECT_EQ(held(), Codes{});
  EXPECT_EQ(presses(0x20), 2u);
  pushKey(SDL_SCANCODE_LEFT, true);
  // Built by hand because pushKey leaves repeat at 0, which would make this look like a second
  // press of Left.
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.windowID = SDL_GetWindowID(gameWindow());
  repeat.key.state = SDL_PRESSED;
  repeat.key.repeat = 1;
  repeat.key.keysym.scancode = SDL_SCANCODE_LEFT;
  ASSERT_EQ(SDL_PushEvent(&repeat), 1);
  EXPECT_EQ(presses(0xCB), 1u);
  pushKey(SDL_SCANCODE_LEFT, false);
  pushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  pushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  pushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  EXPECT_EQ(presses(0x1C), 0u);
  pushKey(SDL_SCANCODE_LALT, false);
  EXPECT_EQ(presses(0x38), 1u);
  EXPECT_TRUE(fullScreen());

  // The DI calls are tried over this backend, with the input record emptied of what earlier tests
  // left in it.
  platform::installBackend(backend_.get());
  input = {};
  ASSERT_TRUE(DIInit());
  pushKey(SDL_SCANCODE_S, true);
  pushKey(SDL_SCANCODE_S, false);
  ASSERT_EQ(DIReadMenuKeys(), kOk);
  // S (0x1F) is already up at the first menu read, so only its counted press can make it show. The
  // second read finds no new press and must clear it again.
  EXPECT_NE(input.keyState[0x1F], 0);
  ASSERT_EQ(DIReadMenuKeys(), kOk);
  EXPECT_EQ(input.keyState[0x1F], 0) << "once";
  // Uninstalled before the fixture destroys the backend, so that no pointer to it is left behind.
  platform::installBackend(nullptr);
}

TEST_F(SdlInputTest, LosingTheFocusLetsGoOfEveryKey) {
  pushKey(SDL_SCANCODE_ESCAPE, true);
  pushKey(SDL_SCANCODE_UP, true);
  ASSERT_EQ(held(), (Codes{0x01, 0xC8}));
  // No key-up events follow for Escape and Up; the focus event alone has to empty the snapshot.
  // Without that, keys let go in another window would stay held.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  focus.window.windowID = SDL_GetWindowID(gameWindow());
  ASSERT_EQ(SDL_PushEvent(&focus), 1);
  EXPECT_EQ(held(), Codes{});
}

TEST_F(SdlInputTest, KeyWaitLoopsSleepInsteadOfSpinningAndReadsAreNotHeldBack) {
  // A menu waiting for a key polls back to back; each poll rests a millisecond first.
  platform::installBackend(backend_.get());
  input = {};
  ASSERT_TRUE(DIInit());
  constexpr int kPolls = 100;
  const uint32_t start = SDL_GetTicks();
  const std::clock_t cpuStart = std::clock();
  for (int i = 0; i < kPolls; ++i) ASSERT_EQ(DIGetKey(), 0);
  const uint32_t wallMs = SDL_GetTicks() - start;
  const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // A hundred rests of a millisecond should take about 100 ms; the bound of 90 leaves room for the
  // coarse millisecond clock. Processor time is compared with it because a loop that spins would
  // pass the wall time test too, but use nearly all of that time.
  EXPECT_GE(wallMs, uint32_t(kPolls * 9 / 10)) << "each poll rests a millisecond";
  EXPECT_LT(cpuMs, wallMs / 2.0) << "the loop should sleep, not spin";

  // File readers and fighters read the keyboard many times in a row without waiting.
  uint8_t state[256];
  const uint64_t before = SDL_GetPerformanceCounter();
  for (int i = 0; i < kPolls; ++i) ASSERT_EQ(backend_->readKeyboard(state), kOk);
  const double readsMs =
      1000.0 * double(SDL_GetPerformanceCounter() - before) / double(SDL_GetPerformanceFrequency());
  // Half a millisecond for each read: a rest of one millisecond in readKeyboard would bring the
  // hundred reads to about 100 ms and fail here.
  EXPECT_LT(readsMs, 50.0);
  platform::installBackend(nullptr);
}

// Stands outside the fixture because SetUp there creates the window and opens the keyboard. The
// fill of 0x55 is neither 0 nor 0x80, the two values a snapshot holds, so even a single byte
// written by the failed read would show.
TEST(SdlKeyboardStart, ReadingWithoutAWindowFailsAndLeavesTheSnapshot) {
  std::unique_ptr<Backend> backend = makeSdlBackend();
  uint8_t state[256];
  std::fill(std::begin(state), std::end(state), uint8_t(0x55));
  EXPECT_EQ(backend->readKeyboard(state), DIERR_NOTINITIALIZED);
  for (const uint8_t byte : state) ASSERT_EQ(byte, 0x55);
}

// A virtual joystick SDL treats as a plain one (raw) or as a gamepad, detached at the end.
class VirtualJoystick {
 public:
  // The type given to SDL decides whether the device counts as a game controller. If attaching
  // fails both handles stay null, so tests check attached() first, and pad() as well before they
  // use the gamepad calls.
  explicit VirtualJoystick(bool gamepad) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = gamepad ? SDL_CONTROLLER_AXIS_MAX : 3;
    desc.nbuttons = gamepad ? SDL_CONTROLLER_BUTTON_MAX : 8;
    desc.name = gamepad ? "Test gamepad" : "Test stick";
    // A device index, good only until devices come or go. It is used at once to open the handles
    // and not kept; detach looks the device up again by its instance id.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    if (gamepad && SDL_IsGameController(index)) pad_ = SDL_GameControllerOpen(index);
  }
  ~VirtualJoystick() { detach(); }
  // Each object owns its handles and its device; a copy would close and detach them a second time.
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  SDL_GameController* pad() const { return pad_; }

  // SDL holds a set value back until its next joystick update, so a test sees it through the
  // backend's next read.
  void axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down); }
  // Gamepad buttons and axes through the joystick's own ones SDL's mapping binds them to.
  void padButton(SDL_GameControllerButton which, bool down) {
    // The mapping may bind a gamepad button to a joystick button of another number, so the number
    // is looked up and not assumed equal. The bind type is checked first because value is a union,
    // and button means nothing for another type.
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(pad_, which);
    ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON) << which;
    button(bind.value.button, down);
  }
  void padAxis(SDL_GameControllerAxis which, Sint16 value) {
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(pad_, which);
    ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_AXIS) << which;
    axis(bind.value.axis, value);
  }

  // Callable early to pull the device out in mid-test; the null check then makes the destructor's
  // call do nothing. The instance id has to be read before the joystick is closed, since it is
  // what finds the device again after other devices have shifted the indices.
  void detach() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    if (pad_ != nullptr) SDL_GameControllerClose(pad_);
    SDL_JoystickClose(joystick_);
    pad_ = nullptr;
    joystick_ = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_GameController* pad_ = nullptr;
};

class SdlJoystickTest : public SdlInputTest {
 protected:
  void SetUp() override {
    SdlInputTest::SetUp();
    // A real device would take a joystick number and upset the readings these tests expect.
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
  }

  struct Read {
    uint32_t result;
    JoystickReading reading;
  };
  Read read(uint32_t id) {
    Read r{};
    // A mark that shows whether a failed read wrote to the position.
    r.reading.x = r.reading.y = 0xDEAD;
    r.result = backend_->readJoystick(id, r.reading);
    return r;
  }
  // A failed read ends this helper before the values are compared, but the calling test goes on.
  void expectReading(uint32_t id, uint32_t x, uint32_t y, uint32_t buttons) {
    const Read r = read(id);
    ASSERT_EQ(r.result, 0u) << "joystick " << id;
    EXPECT_EQ(r.reading.x, x) << "joystick " << id;
    EXPECT_EQ(r.reading.y, y) << "joystick " << id;
    EXPECT_EQ(r.reading.buttons, buttons) << "joystick " << id;
  }
};

TEST_F(SdlJoystickTest, NoDeviceIsUnpluggedAndOnlyTwoExist) {
  for (const uint32_t id : {0u, 1u}) {
    const Read r = read(id);
    EXPECT_EQ(r.result, JOYERR_UNPLUGGED);
    EXPECT_EQ(r.reading.x, 0xDEADu) << "a failed read leaves the reading alone";
  }
  // Numbers past the second joystick are a bad parameter, a different error from an empty place.
  for (const uint32_t id : {2u, 3u, 0xFFFFFFFFu}) EXPECT_EQ(read(id).result, JOYERR_PARMS);
}

TEST_F(SdlJoystickTest, PlainJoysticksReadAxesZeroAndOneAndTheFirstSixButtons) {
  VirtualJoystick stick(false);
  ASSERT_TRUE(stick.attached()) << SDL_GetError();
  // Makes sure that the plain joystick path is the one tested, not the gamepad one.
  ASSERT_FALSE(SDL_IsGameController(0));
  expectReading(0, 32768, 32768, 0);
  EXPECT_EQ(read(1).result, JOYERR_UNPLUGGED);

  struct Case {
    Sint16 value;
    uint32_t position;
  } const cases[] = {{-32768, 0}, {-1, 32767}, {0, 32768}, {16383, 49151}, {32767, 65535}};
  // A position is the axis value plus 32768, so 16383 reads as 49151. The second axis gets the
  // mirrored value, -1 - 16383 = -16384, which reads as 16384, or 65535 - 49151. Different values
  // on the two axes would expose a swap, and the mirror stays within 16 bits even for -32768.
  for (const Case& c : cases) {
    stick.axis(0, c.value);
    stick.axis(1, Sint16(-1 - c.value));
    expectReading(0, c.position, 65535 - c.position, 0);
  }
  stick.axis(2, 32767);  // a third axis is not read
  for (const int button : {0, 2, 5, 6, 7}) stick.button(button, true);
  // Buttons 0, 2 and 5 give 1 + 4 + 32; 6 and 7 are down but lie past the sixth. The position is
  // left from the last case, 32767 and its mirror -32768.
  expectReading(0, 65535, 0, 0b100101);
}

TEST_F(SdlJoystickTest, DevicesComeAndGoWhileTheGameRuns) {
  // Each device holds a different button down, so the button bits tell which device a joystick
  // number reads.
  auto first = std::make_unique<VirtualJoystick>(false);
  VirtualJoystick second(false);
  ASSERT_TRUE(first->attached() && second.attached()) << SDL_GetError();
  first->button(0, true);
  second.button(1, true);
  expectReading(0, 32768, 32768, 0b01);
  expectReading(1, 32768, 32768, 0b10);

  // Pulling out the first leaves the second where it is.
  first.reset();
  EXPECT_EQ(read(0).result, JOYERR_UNPLUGGED);
  // SDL's device index for the second drops to 0 once the first is gone, but its joystick number
  // must stay 1, or a player's stick would change hands.
  expectReading(1, 32768, 32768, 0b10);

  // A device plugged in takes the free joystick; a third waits for one to be pulled out.
  VirtualJoystick third(false);
  ASSERT_TRUE(third.attached());
  third.button(2, true);
  expectReading(0, 32768, 32768, 0b100);
  VirtualJoystick fourth(false);
  ASSERT_TRUE(fourth.attached());
  fourth.button(3, true);
  // Both numbers are taken, so the fourth device's button 3 shows in neither reading until the
  // second is detached.
  expectReading(0, 32768, 32768, 0b100);
  expectReading(1, 32768, 32768, 0b10);
  second.detach();
  expectReading(1, 32768, 32768, 0b1000);
}

TEST_F(SdlJoystickTest, GamepadsReadFaceButtonsShouldersLeftStickAndPad) {
  VirtualJoystick gamepad(true);
  ASSERT_TRUE(gamepad.attached()) << SDL_GetError();
  ASSERT_NE(gamepad.pad(), nullptr) << "SDL gives virtual gamepads a mapping";
  expectReading(0, 32768, 32768, 0);

  const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_A,
                                              SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_X,
                                              SDL_CONTROLLER_BUTTON_Y,
                                              SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
  // One button at a time, and the whole mask is compared, so a wrong or extra bit fails: X, with k
  // = 2, must read as exactly 4.
  for (int k = 0; k < 6; ++k) {
    gamepad.padButton(buttons[k], true);
    expectReading(0, 32768, 32768, 1u << k);
    gamepad.padButton(buttons[k], false);
  }
  // Start and Back follow as buttons 7 and 8 (the screens' own); the others are not read.
  gamepad.padButton(SDL_CONTROLLER_BUTTON_START, true);
  expectReading(0, 32768, 32768, 1u << 6);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_BACK, true);
  // Back goes down before Start is let go, so the next reading also shows that the two are tracked
  // apart.
  gamepad.padButton(SDL_CONTROLLER_BUTTON_START, false);
  expectReading(0, 32768, 32768, 1u << 7);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_BACK, false);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_GUIDE, true);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
  expectReading(0, 32768, 32768, 0);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_GUIDE, false);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_LEFTSTICK, false);

  gamepad.padAxis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  gamepad.padAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  gamepad.padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  // The left stick reads -20000 + 32768 = 12768 across and 65535 down. The right stick, pushed
  // fully over, must not change the 12768.
  expectReading(0, 12768, 65535, 0);

  // The pad overrides the stick on its own axis only.
  gamepad.padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  // The stick stays where it was put through all these steps. Right replaces its 12768 with 65535
  // while the vertical 65535 still comes from the stick; Up then replaces that with 0.
  expectReading(0, 65535, 65535, 0);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  expectReading(0, 65535, 0, 0);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  gamepad.padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  expectReading(0, 0, 65535, 0);

  gamepad.detach();
  EXPECT_EQ(read(0).result, JOYERR_UNPLUGGED);
}

// The menus read a gamepad through SDL as the keys they test: the pad's directions are the
// arrows, A and Start Return, B Escape; unplugged, the keyboard alone.
TEST_F(SdlJoystickTest, MenusReadAGamepadAsTheirKeys) {
  installBackend(backend_.get());
  ASSERT_TRUE(DIInit());
  // Made before any gamepad is attached, so it also has to serve one plugged in later.
  const PadAsKeys pads(MenuPadKeys());
  EXPECT_EQ(DIGetMenuKey(), 0) << "no pad plugged";
  VirtualJoystick gamepad(true);
  ASSERT_TRUE(gamepad.attached()) << SDL_GetError();
  ASSERT_NE(gamepad.pad(), nullptr);
  struct Case {
    SDL_GameControllerButton button;
    uint8_t key;
  } const cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, DIK_DOWN},
                     {SDL_CONTROLLER_BUTTON_DPAD_UP, DIK_UP},
                     {SDL_CONTROLLER_BUTTON_A, DIK_RETURN},
                     {SDL_CONTROLLER_BUTTON_START, DIK_RETURN},
                     {SDL_CONTROLLER_BUTTON_B, DIK_ESCAPE},
                     {SDL_CONTROLLER_BUTTON_X, 0}};
  for (const Case& c : cases) {
    gamepad.padButton(c.button, true);
    EXPECT_EQ(DIGetMenuKey(), c.key) << c.button;
    gamepad.padButton(c.button, false);
    // The release must read as no key before the next case: A and Start both give Return, and a
    // key left over from A could otherwise pass for Start.
    EXPECT_EQ(DIGetMenuKey(), 0) << c.button;
  }
  gamepad.padAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  // Fully left is position 0, which the menus must take as the left arrow (0xCB).
  EXPECT_EQ(DIGetMenuKey(), 0xCB) << "the stick is the arrows too";
  gamepad.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  installBackend(nullptr);
}

}  // namespace
}  // namespace platform
