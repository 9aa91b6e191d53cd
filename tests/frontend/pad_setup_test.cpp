// The pad set-up screen, opened with G on the options screen and answered with scripted pad
// buttons on the virtual clock.
#include "frontend/pad_setup.h"

#include <filesystem>
#include <random>

#include "frontend/options_menu.h"
#include "frontend_fixture.h"
#include "input/frame_input.h"
#include "input/pad_buttons.h"
#include "support/test_env.h"

using namespace frontend_test;
using testenv::logLines;

namespace {

using testenv::readAll;

constexpr const char* kOldPad = "fist 9\nfoot 10\nkishot 11\npowerup 12\ntravel 13\nflickstep 14\n";

// Whether a line of text (0 from the top; -1 the last line of the 600-row screen) shows ink.
bool inkOnLine(const platform::Frame& f, int line) {
  const int32_t y = line >= 0 ? line * kGlyphHeight + kGlyphHeight / 2 : 600 - kGlyphHeight / 2;
  for (int32_t x = 0; x < f.width; ++x)
    if (f.at(x, y) == pixel(kInk)) return true;
  return false;
}

}  // namespace

class PadSetupTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
    screen.onFrame = [this](const platform::Frame& f) {
      lines.push_back({inkOnLine(f, 0), inkOnLine(f, 1), inkOnLine(f, 2), inkOnLine(f, 3)});
    };
  }
  void TearDown() override {
    screen.onFrame = nullptr;
    for (const char* f : kPadFiles) std::filesystem::remove(f);
    LoadPadButtons();
    FrontendTest::TearDown();
  }
  // Button b (1 to 32) of pad 1 or 2 held from t0 + from for 40 ms.
  void press(int32_t pad, int32_t button, uint32_t from) {
    platform::JoystickReading r;
    r.buttons = 1u << (button - 1);
    screen.holdJoystick(uint32_t(pad - 1), r, t0 + from, t0 + from + 40);
  }
  // Both pads plugged in, centred, from the start until t0 + until (presses scripted before this
  // call come first).
  void plugPads(uint32_t until) {
    for (uint32_t id : {0u, 1u})
      screen.holdJoystick(id, platform::JoystickReading{}, t0, t0 + until);
  }
  // The action flags pad gives while button is held.
  uint8_t flagsFor(int32_t pad, int32_t button) {
    platform::JoystickReading r;
    r.buttons = 1u << (button - 1);
    const uint32_t t = screen.tickCount();
    screen.releaseJoystick(uint32_t(pad - 1), t);
    screen.holdJoystick(uint32_t(pad - 1), r, t, t + 5);
    const int32_t noKeys[kKeyBindings] = {};
    const uint8_t flags = ReadSideInput(noKeys, pad).joy_buttons;
    screen.setClock(t + 10);
    return flags;
  }
  struct Lines {
    bool line[4];
  };
  std::vector<Lines> lines;  // which of the first four text lines each frame showed
};

TEST_F(PadSetupTest, GOpensItAndSixButtonsOnThePadWriteItsFile) {
  testenv::writeFile("pad1.cfg", kOldPad);
  LoadPadButtons();
  hold(DIK_G, 100, 120);
  // A button on the second pad picks it; it answers no prompt, so it can be given later.
  press(2, 3, 300);
  // Fist 6; 6 again is refused; then Foot 3, and Ki Shot to Flickstep 1, 2, 31, 4.
  const int32_t answers[] = {6, 6, 3, 1, 2, 31, 4};
  for (int i = 0; i < 7; ++i) press(2, answers[i], 500 + uint32_t(i) * 200);
  // A button of the other pad answers nothing.
  press(1, 5, 1100);
  plugPads(5000);
  hold(DIK_ESCAPE, 2400, 2420);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_GE(elapsed(), 2400u);
  EXPECT_EQ(readAll("pad2.cfg"), "fist 6\nfoot 3\nkishot 1\npowerup 2\ntravel 31\nflickstep 4\n");
  EXPECT_EQ(readAll("pad1.cfg"), kOldPad);
  EXPECT_TRUE(logLines().empty());
  // The refusal was shown, on the second line below the prompt.
  bool refusalShown = false;
  for (const Lines& l : lines) refusalShown = refusalShown || l.line[2];
  EXPECT_TRUE(refusalShown);
  // The game plays with the new buttons at once.
  EXPECT_EQ(flagsFor(2, 6), 0x01);
  EXPECT_EQ(flagsFor(2, 31), 0x10);
  EXPECT_EQ(flagsFor(2, 5), 0x00);
  EXPECT_EQ(flagsFor(1, 9), 0x01);
}

TEST_F(PadSetupTest, EscapeCancelsKeepsTheOldFileAndDoesNotLeaveTheOptions) {
  testenv::writeFile("pad1.cfg", kOldPad);
  hold(DIK_G, 100, 120);
  // No pad until the first press: the screen says so on its fourth line.
  press(1, 2, 300);
  press(1, 3, 400);
  press(1, 4, 500);
  hold(DIK_ESCAPE, 700, 800);
  // Still on the options screen after the cancel: only this Escape leaves it.
  hold(DIK_ESCAPE, 1500, 1520);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_GE(elapsed(), 1500u);
  EXPECT_EQ(readAll("pad1.cfg"), kOldPad);
  EXPECT_FALSE(std::filesystem::exists("pad2.cfg"));
  EXPECT_TRUE(logLines().empty());
  bool noPadShown = false;
  for (const Lines& l : lines) noPadShown = noPadShown || l.line[3];
  EXPECT_TRUE(noPadShown);
}

// Short taps at random moments: the G opens the screen, the first Escape cancels it and only the
// second leaves the options screen.
TEST_F(PadSetupTest, ATapOfGOpensItAndATapOfEscapeCancelsItHoweverShort) {
  std::mt19937 random(7);
  auto between = [&](uint32_t low, uint32_t high) {
    return low + uint32_t(random() % (high - low + 1));
  };
  for (int run = 0; run < 16; ++run) {
    lines.clear();
    const uint32_t g = screen.tickCount() + between(20, 50);
    const uint32_t gUp = g + between(3, 150);
    const uint32_t cancel = gUp + between(40, 200);
    const uint32_t cancelUp = cancel + between(3, 150);
    const uint32_t leave = cancelUp + between(40, 200);
    screen.holdKey(DIK_G, g, gUp);
    screen.holdKey(DIK_ESCAPE, cancel, cancelUp);
    screen.holdKey(DIK_ESCAPE, leave, leave + between(3, 150));
    // Long presses later on end both screens should a tap above be missed.
    screen.holdKey(DIK_ESCAPE, leave + 1000, leave + 1050);
    screen.holdKey(DIK_ESCAPE, leave + 1200, leave + 1250);
    EXPECT_TRUE(OptionsMenu()) << run;
    EXPECT_GE(screen.tickCount(), leave) << run;
    EXPECT_LT(screen.tickCount(), leave + 200) << run;
    bool setUpShown = false;
    for (const Lines& l : lines) setUpShown = setUpShown || (l.line[0] && !l.line[2]);
    EXPECT_TRUE(setUpShown) << run;
    screen.setClock(leave + 1500);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PadSetupTest, AClosedWindowEndsItAndTheOptionsScreenLikeAnyOther) {
  hold(DIK_G, 100, 120);
  press(1, 1, 300);
  press(1, 2, 400);
  plugPads(5000);
  screen.postQuit(0, t0 + 600);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_GE(elapsed(), 600u);
  EXPECT_LT(elapsed(), 700u);
  EXPECT_FALSE(std::filesystem::exists("pad1.cfg"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PadSetupTest, AMissingFontOrAFailingKeyboardEndItWithTheOldFile) {
  testenv::writeFile("pad1.cfg", kOldPad);
  std::filesystem::remove("fonts/menufont.dat");
  PadSetup();
  EXPECT_EQ(logLines(), (std::vector<std::string>{"could not find this font file.",
                                                  "Unable to get pad set-up font."}));
  writeMenuFont();
  std::filesystem::remove("VTLerrorlog.txt");
  press(1, 1, 100);
  plugPads(5000);
  screen.faults.keyboardRead = DIERR_INPUTLOST;
  PadSetup();
  EXPECT_LT(elapsed(), 100u);
  EXPECT_EQ(readAll("pad1.cfg"), kOldPad);
  EXPECT_EQ(logLines(), std::vector<std::string>{"Keyboard Fault."});
}

TEST_F(PadSetupTest, TheOptionsScreenNamesTheKeyOnItsLastLineApartFromItsMenu) {
  hold(DIK_ESCAPE, 100, 120);
  EXPECT_TRUE(OptionsMenu());
  const platform::Frame& f = frame();
  // "G SETS UP A GAMEPAD", centred on the bottom line.
  const int32_t width = 19 * kGlyphWidth;
  EXPECT_TRUE(inkOnLine(f, -1));
  EXPECT_EQ(f.at(400 - width / 2, 600 - kGlyphHeight), pixel(kInk));
  EXPECT_NE(f.at(400 - width / 2 - 1, 600 - kGlyphHeight), pixel(kInk));
  // Between the three entries and that line the screen is black.
  for (int32_t y = 4 * kGlyphHeight; y < 600 - kGlyphHeight; ++y)
    for (int32_t x = 0; x < 800; ++x) ASSERT_EQ(f.at(x, y), 0) << x << "," << y;
}
