// Keyboard snapshots, key waits, Escape during reads, and joystick readings.
#include "input/keyboard.h"

#include <algorithm>
#include <vector>

#include "support/test_env.h"

using testenv::logLines;

// Plays scripted key and joystick states from the headless backend, each held over a span of clock
// ticks, and reads them back through the input calls. SetUp clears the shared input state before
// DIInit, so no reading carries over between tests. Each test moves the clock into a span before
// it reads.
class KeyboardTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    input = {};
    ASSERT_TRUE(DIInit());
  }
};

TEST_F(KeyboardTest, GetKeyGivesTheLowestListedCodeHeld) {
  struct Case {
    std::vector<uint8_t> held;
    uint8_t expected;
  } cases[] = {
      {{}, 0},
      {{0x1E, 0x1D}, 0x1D},  // Left Control and A: Control wins
      {{0x54}, 0},           // a byte outside the list never counts
      {{0x54, 0xC8}, 0xC8},
      {{0xED}, 0xED},
      {{0xEE}, 0},
      {{0x59, 0x62, 0x70}, 0x70},
  };
  uint32_t t = 100;
  for (const Case& c : cases) {
    for (uint8_t code : c.held) backend.holdKey(code, t, t + 50);
    backend.setClock(t);
    EXPECT_EQ(DIGetKey(), c.expected);
    // The next row starts 50 ticks after these keys are let go, so no key is held in two rows.
    t += 100;
  }
  int listed = 0;
  backend.setClock(t);
  // Code 0 is left out because DIGetKey returns 0 for no key.
  for (int code = 1; code < 256; ++code) backend.holdKey(uint8_t(code), t, t + 1000);
  for (uint8_t first = DIGetKey(); first != 0; ++listed) {
    // Release the reported key and look again: every listed code comes up once, in order.
    t += 2000;
    uint8_t next = 0;
    // Only codes above the last one reported are held again, so the walk must climb and ends once
    // no listed code is left.
    for (int code = first + 1; code < 256; ++code) backend.holdKey(uint8_t(code), t, t + 1000);
    backend.setClock(t);
    next = DIGetKey();
    EXPECT_TRUE(next == 0 || next > first);
    first = next;
  }
  EXPECT_EQ(listed, 144);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KeyboardTest, ReadFailuresAreReportedByEachConsumer) {
  backend.faults.keyboardRead = DIERR_INPUTLOST;
  EXPECT_EQ(DIReadKeys(), DIERR_INPUTLOST);
  EXPECT_EQ(DIGetKey(), 0);
  EXPECT_FALSE(EscapeUp());
  // Three failing calls leave two lines. The results alone look ordinary: 0 reads as no key and
  // false as Escape held.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Keyboard Fault.", "DIERR_INPUTLOST"}));
}

TEST_F(KeyboardTest, EscapeHeldStopsReadsAndReleasedLetsThemGoOn) {
  backend.setClock(0);
  // The span includes its first tick and excludes its last: held at 10, up again at 20.
  backend.holdKey(DIK_ESCAPE, 10, 20);
  EXPECT_TRUE(EscapeUp());
  backend.setClock(10);
  EXPECT_FALSE(EscapeUp());
  backend.setClock(20);
  EXPECT_TRUE(EscapeUp());
  EXPECT_TRUE(logLines().empty());
  // Polling moves the clock on, so a loop waiting for a key always gets there.
  backend.setClock(0);
  backend.holdKey(0x1C, 40, 41);
  // The key is down for tick 40 only. The limit of 1000 reads turns a clock that stands still into
  // a failed test instead of an endless loop.
  int reads = 0;
  while (DIGetKey() == 0 && reads < 1000) ++reads;
  EXPECT_LT(reads, 1000);
}

TEST_F(KeyboardTest, JoystickDirectionsButtonsAndAbsence) {
  // An axis leaves the centre below 0x4000 or from 0xC000 up, so 0x3FFF is left while 0x4000 and
  // 0xBFFF are still centre. The two axes combine into diagonals.
  struct Case {
    uint32_t x, y;
    int32_t direction;
  } cases[] = {
      {0x3FFF, 0x8000, kJoyLeft},  {0x4000, 0x8000, kJoyCentre}, {0xBFFF, 0x8000, kJoyCentre},
      {0xC000, 0x8000, kJoyRight}, {0x8000, 0x3FFF, kJoyUp},     {0x8000, 0x4000, kJoyCentre},
      {0x8000, 0xBFFF, kJoyCentre}, {0x8000, 0xC000, kJoyDown},  {0, 0xFFFF, kJoyDownLeft},
      {0, 0, kJoyUpLeft},          {0xFFFF, 0, kJoyUpRight},     {0xFFFF, 0xFFFF, kJoyDownRight},
  };
  uint32_t t = 0;
  for (const Case& c : cases) {
    platform::JoystickReading r;
    r.x = c.x;
    r.y = c.y;
    r.buttons = 0x25;  // buttons 1, 3 and 6
    // The backend counts joysticks from 0 and JoyRead from 1, so index 1 here is joystick 2.
    backend.holdJoystick(1, r, t, t + 10);
    backend.setClock(t);
    EXPECT_TRUE(JoyRead(2));
    EXPECT_EQ(input.joyDirection, c.direction) << std::hex << c.x << "," << c.y;
    EXPECT_EQ(input.joyButtons[0], 1);
    EXPECT_EQ(input.joyButtons[1], 0);
    // A held button stores its own bit, not 1: 0x25 gives 1, 4 and 32.
    EXPECT_EQ(input.joyButtons[2], 4);
    EXPECT_EQ(input.joyButtons[5], 32);
    t += 10;
  }
  // Joystick 1 was never attached: centre, no buttons, nothing logged.
  EXPECT_TRUE(JoyRead(1));
  EXPECT_EQ(input.joyDirection, kJoyCentre);
  EXPECT_EQ(input.joyButtons[0], 0);
  // Absence shows only in joyResult; JoyRead still succeeds, and the earlier readings are replaced
  // by a centred stick.
  EXPECT_NE(input.joyResult, 0u);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KeyboardTest, AClosedWindowIsSeenByWaitLoops) {
  EXPECT_FALSE(QuitPending());
  backend.postQuit(0, 5);
  backend.setClock(5);
  EXPECT_TRUE(QuitPending());
  // Asking does not use up the quit, so a second wait loop sees it as well.
  EXPECT_TRUE(QuitPending());
}

// The screens' pads: a pad's direction or button held reads as its key held, on every read the
// screens make, for as long as a PadAsKeys lives; the keyboard alone otherwise.
TEST_F(KeyboardTest, PadsReadAsTheKeysTheirMapsGive) {
  constexpr uint8_t kLeft = 0xCB, kRight = 0xCD;
  auto stick = [](uint32_t x, uint32_t y, uint32_t buttons) {
    platform::JoystickReading r;
    r.x = x;
    r.y = y;
    r.buttons = buttons;
    return r;
  };
  struct Case {
    uint32_t pad;
    platform::JoystickReading reading;
    std::vector<uint8_t> keys;  // the keys the menus' pad holds
  } const cases[] = {
      {0, stick(0x7FFF, 0x7FFF, 0), {}},
      {0, stick(0x7FFF, 0x3FFF, 0), {DIK_UP}},
      {0, stick(0x4000, 0xBFFF, 0), {}},  // the dead zone's edges
      {0, stick(0xC000, 0xC000, 0), {kRight, DIK_DOWN}},
      {1, stick(0, 0, 0), {kLeft, DIK_UP}},
      {0, stick(0x7FFF, 0x7FFF, 0b1), {DIK_RETURN}},
      {1, stick(0x7FFF, 0x7FFF, 0b10), {DIK_ESCAPE}},
      {0, stick(0x7FFF, 0x7FFF, 1u << 6), {DIK_RETURN}},  // Start
      {0, stick(0x7FFF, 0x7FFF, 0b111100 | 1u << 7 | 1u << 8), {}},  // buttons with no key
  };
  uint32_t t = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pad " << c.pad << " case at " << t);
    backend.holdJoystick(c.pad, c.reading, t, t + 50);
    backend.setClock(t);
    ASSERT_EQ(DIReadKeys(), kOk);
    for (int code = 0; code < 256; ++code) EXPECT_EQ(input.keyState[code], 0) << "no map alive";
    {
      const PadAsKeys pads(MenuPadKeys());
      backend.setClock(t);
      ASSERT_EQ(DIReadMenuKeys(), kOk);
      for (int code = 0; code < 256; ++code) {
        const bool expected = std::find(c.keys.begin(), c.keys.end(), code) != c.keys.end();
        EXPECT_EQ((input.keyState[code] & 0x80) != 0, expected) << "key " << code;
      }
      backend.setClock(t);
      EXPECT_EQ(DIGetKey(), c.keys.empty() ? 0 : *std::min_element(c.keys.begin(), c.keys.end()));
      {
        const PadAsKeys none;  // a screen that reads the pads itself
        backend.setClock(t);
        EXPECT_EQ(DIGetMenuKey(), 0);
      }
      // The file readers' Escape is the keyboard's alone.
      backend.setClock(t);
      EXPECT_TRUE(EscapeUp());
    }
    backend.setClock(t);
    EXPECT_EQ(DIGetKey(), 0) << "the map ended with its scope";
    t += 100;
  }
  // The fighters' own reading of the pads is left as it was.
  backend.holdJoystick(0, stick(0, 0x7FFF, 0b1), t, t + 50);
  backend.setClock(t);
  const PadAsKeys pads(MenuPadKeys());
  ASSERT_TRUE(JoyRead(1));
  EXPECT_EQ(input.joyDirection, kJoyLeft);
  EXPECT_EQ(input.joyPressed, 0b1u);
}

// A menu acts once a press: the waits after acting wait for a pad's button as for a key, and
// WaitForPadKeysUp waits for the pads alone.
TEST_F(KeyboardTest, TheWaitsWaitForAPadHeldAsForAKey) {
  platform::JoystickReading a;
  a.buttons = 1;
  backend.holdJoystick(0, a, 100, 400);
  backend.setClock(100);
  const PadAsKeys pads(MenuPadKeys());
  ASSERT_EQ(DIGetMenuKey(), DIK_RETURN);
  WaitForKeysUp();
  EXPECT_GE(backend.tickCount(), 400u);
  EXPECT_EQ(DIGetMenuKey(), 0) << "a button held on acts once";

  backend.holdJoystick(0, a, 1000, 1300);
  backend.holdKey(DIK_SPACE, 900, 2000);
  backend.setClock(1000);
  WaitForPadKeysUp();
  EXPECT_GE(backend.tickCount(), 1300u);
  EXPECT_LT(backend.tickCount(), 2000u) << "a key held is not the pads'";
}
