// The options menu and the key configuration, driven by scripted keys on the virtual clock.
#include "frontend/options_menu.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend_fixture.h"
#include "input/key_files.h"
#include "support/tap_script.h"

using namespace frontend_test;
using testenv::logLines;

namespace {

std::string readText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ToHex(uint8_t code) {
  char text[4];
  std::snprintf(text, sizeof text, "%X", unsigned(code));
  return text;
}

constexpr const char* kOldKeys = " 11 22 33 44 55 66 77 88 99 AA";

}  // namespace

class OptionsTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // As the title menu leaves it.
    ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
    testenv::writeFile("player1.key", kOldKeys);
    testenv::writeFile("player2.key", kOldKeys);
  }
  // The entry (0 to 2) whose line shows the white highlight in the last frame; -1 for none.
  int32_t highlighted() {
    int32_t found = -1;
    for (int32_t i = 0; i < 3; ++i) {
      int32_t y = (i + 1) * kGlyphHeight + kGlyphHeight / 2;
      bool white = false;
      for (int32_t x = 0; x < 800; ++x) white = white || frame().at(x, y) == pixel(kWhite);
      if (white) found = found == -1 ? i : -2;
    }
    return found;
  }
};

TEST_F(OptionsTest, SetLeftKeysWritesEachKeyAsItIsPressed) {
  // Return on the first entry; then the ten keys; then Escape leaves.
  hold(DIK_RETURN, 100, 120);
  pressInTurn({kKeyE, kKeyX, kKeyS, kKeyD, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, 300, 100);
  hold(DIK_ESCAPE, 1500, 1520);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_EQ(readText("player1.key"), " 12 2D 1F 20 2 3 4 5 6 7");
  EXPECT_EQ(readText("player2.key"), kOldKeys);
  EXPECT_GE(elapsed(), 1500u);
  EXPECT_TRUE(logLines().empty());
  int32_t keys[kKeyBindings] = {};
  EXPECT_EQ(ReadKeyCodes("player1.key", keys, kKeyBindings), kKeyBindings);
}

// The press that chose Options on the title menu is still down when the screen opens.
TEST_F(OptionsTest, TheReturnThatOpenedTheScreenIsLetGoFirst) {
  for (uint8_t key : {DIK_RETURN, DIK_SPACE}) {
    uint32_t t = screen.tickCount();
    screen.holdKey(key, t, t + 120);
    screen.holdKey(DIK_ESCAPE, t + 300, t + 320);
    EXPECT_TRUE(OptionsMenu());
    EXPECT_EQ(readText("player1.key"), kOldKeys);
    EXPECT_GE(screen.tickCount() - t, 300u);
  }
}

TEST_F(OptionsTest, AHeldKeyBindsAtOnceAndOnePressedWhileItIsDownBindsNext) {
  hold(DIK_DOWN, 100, 120);  // Set Right Keys
  hold(DIK_RETURN, 200, 220);
  // E is bound; X, pressed while E is still down, answers the next prompt.
  hold(kKeyE, 300, 500);
  hold(kKeyX, 400, 600);
  // Of S and D pressed together, S is bound and D let go unbound.
  hold(kKeyS, 700, 720);
  hold(kKeyD, 700, 720);
  // Escape and Return are keys like any other here.
  pressInTurn({DIK_ESCAPE, DIK_RETURN, DIK_UP, 0x02, 0x03, 0x04, 0x05}, 800, 100);
  hold(DIK_ESCAPE, 2000, 2020);
  testenv::ScriptBackstop(screen, DIK_ESCAPE, 1, t0 + 3000);  // should a key not be bound
  EXPECT_TRUE(OptionsMenu());
  EXPECT_EQ(readText("player2.key"), " 12 2D 1F 1 1C C8 2 3 4 5");
  EXPECT_EQ(readText("player1.key"), kOldKeys);
}

// A held key keeps the screen waiting for it to be let go: each wait rests between its reads of
// the keyboard rather than polling back to back.
TEST_F(OptionsTest, WaitsForAKeyToBeLetGoRestBetweenReads) {
  for (uint8_t key : {DIK_RETURN, DIK_SPACE, DIK_UP, DIK_DOWN}) {
    const uint32_t t = screen.tickCount();
    // Return and Space from the title menu are let go first; Up and Down move once, then wait.
    screen.holdKey(key, t + (key == DIK_UP || key == DIK_DOWN ? 100 : 0), t + 1100);
    screen.holdKey(DIK_ESCAPE, t + 1300, t + 1320);
    EXPECT_TRUE(OptionsMenu()) << int(key);
    EXPECT_GE(screen.tickCount() - t, 1300u) << int(key);
    EXPECT_LE(screen.longestReadRun(), 2) << int(key);
  }
  EXPECT_EQ(readText("player1.key"), kOldKeys);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(OptionsTest, UpAndDownWrapAroundTheThreeEntries) {
  struct Case {
    std::vector<uint8_t> presses;
    int32_t highlighted;
  } cases[] = {
      {{}, 0},
      {{DIK_UP}, 2},
      {{DIK_DOWN}, 1},
      {{DIK_UP, DIK_UP}, 1},
      {{DIK_DOWN, DIK_DOWN, DIK_DOWN}, 0},
  };
  uint32_t base = 0;
  for (const Case& c : cases) {
    pressInTurn(c.presses, base + 100, 100);
    // Escape leaves on the frame it is read: the last frame shown is the highlight it left.
    hold(DIK_ESCAPE, base + 600, base + 620);
    EXPECT_TRUE(OptionsMenu());
    EXPECT_EQ(highlighted(), c.highlighted) << c.presses.size();
    // The title line sits centred at the top.
    EXPECT_EQ(frame().at(400 - 6 * kGlyphWidth, 0), pixel(kInk));
    base += 1000;
    screen.setClock(t0 + base);
  }
  EXPECT_TRUE(logLines().empty());
}

// Up and Down tapped at random moments, 3 to 150 ms each, at up to eight a second: each tap
// moves the highlight once, and the Escape after them leaves.
TEST_F(OptionsTest, EveryTapOfUpOrDownMovesTheHighlightOnce) {
  int32_t line = -1;
  int moves = 0;
  screen.onFrame = [&](const platform::Frame&) {
    const int32_t now = highlighted();
    if (now >= 0 && line >= 0 && now != line) ++moves;
    if (now >= 0) line = now;
  };
  for (uint32_t perSecond : {2u, 4u, 8u}) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const uint32_t start = screen.tickCount();
      const std::vector<testenv::Tap> taps =
          testenv::RandomTaps(seed * 10 + perSecond, {DIK_UP, DIK_DOWN}, 24, perSecond, start + 50);
      testenv::ScriptTaps(screen, taps);
      const uint32_t escape = testenv::LastUp(taps) + 20 + seed * 29;
      screen.holdKey(DIK_ESCAPE, escape, escape + 3 + seed * 13);
      testenv::ScriptBackstop(screen, DIK_ESCAPE, 1, escape + 1000);
      int32_t expected = 0;
      for (const testenv::Tap& t : taps) expected = (expected + (t.code == DIK_UP ? 2 : 1)) % 3;
      line = -1;
      moves = 0;
      EXPECT_TRUE(OptionsMenu());
      EXPECT_EQ(moves, 24) << perSecond << " a second, seed " << seed;
      EXPECT_EQ(highlighted(), expected) << perSecond << " a second, seed " << seed;
      EXPECT_LT(screen.tickCount(), escape + 200) << perSecond << " a second, seed " << seed;
      screen.setClock(escape + 1200);
    }
  }
  EXPECT_EQ(readText("player1.key"), kOldKeys);
  EXPECT_TRUE(logLines().empty());
}

// The ten keys typed quickly, each 3 to 150 ms, the next often going down before the one before
// is up: every one is bound, in the order typed.
TEST_F(OptionsTest, KeyConfigurationTakesEveryKeyOfQuickTyping) {
  for (uint32_t perSecond : {2u, 4u, 8u}) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const uint32_t start = screen.tickCount();
      screen.holdKey(DIK_RETURN, start + 10, start + 40);
      const std::vector<testenv::Tap> taps = testenv::RandomTaps(
          seed * 10 + perSecond, {kKeyA, kKeyE, kKeyX, kKeyS, kKeyD, kKey1, DIK_SPACE}, 10,
          perSecond, start + 100);
      testenv::ScriptTaps(screen, taps);
      const uint32_t escape = testenv::LastUp(taps) + 300;
      screen.holdKey(DIK_ESCAPE, escape, escape + 20);
      // Should a key be missed: the rest of the prompts, then leaving.
      testenv::ScriptBackstop(screen, 0x2C, kKeyBindings, escape + 1000);
      testenv::ScriptBackstop(screen, DIK_ESCAPE, 1, escape + 1000 + 120 * kKeyBindings);
      std::string expected;
      for (const testenv::Tap& t : taps) expected += " " + ToHex(t.code);
      EXPECT_TRUE(OptionsMenu());
      EXPECT_EQ(readText("player1.key"), expected) << perSecond << " a second, seed " << seed;
      EXPECT_LT(screen.tickCount(), escape + 200) << perSecond << " a second, seed " << seed;
      screen.setClock(escape + 1000 + 120 * (kKeyBindings + 1));
    }
  }
  EXPECT_EQ(readText("player2.key"), kOldKeys);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(OptionsTest, SaveAndExitOrEscapeLeaveAndTheOptionsFileIsOnlyMadeSureOf) {
  EXPECT_FALSE(std::filesystem::exists(kOptionsFilePath));
  hold(DIK_UP, 100, 120);
  hold(DIK_RETURN, 200, 220);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_GE(elapsed(), 200u);
  EXPECT_LT(elapsed(), 240u);
  ASSERT_TRUE(std::filesystem::exists(kOptionsFilePath));
  EXPECT_EQ(std::filesystem::file_size(kOptionsFilePath), 0u);

  testenv::writeFile(kOptionsFilePath, "kept as it is");
  hold(DIK_ESCAPE, 400, 420);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_GE(elapsed(), 400u);
  EXPECT_EQ(readText(kOptionsFilePath), "kept as it is");
  EXPECT_EQ(readText("player1.key"), kOldKeys);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(OptionsTest, AMissingFontOrKeyboardFailsTheMenuAndAMissingFontSparesTheKeyFile) {
  std::filesystem::remove("fonts/menufont.dat");
  EXPECT_FALSE(OptionsMenu());
  KeyConfig("player1.key");
  std::vector<std::string> expected = {
      "could not find this font file.", "Unable to get options font.",
      "could not find this font file.", "Unable to get keyconfig font."};
  EXPECT_EQ(logLines(), expected);
  EXPECT_EQ(readText("player1.key"), kOldKeys);

  writeMenuFont();
  screen.faults.keyboardRead = DIERR_INPUTLOST;
  EXPECT_FALSE(OptionsMenu());
  expected.push_back("Keyboard Fault.");
  EXPECT_EQ(logLines(), expected);
}

TEST_F(OptionsTest, AClosedWindowInTheKeyConfigurationKeepsThePlayersOldKeys) {
  // The window is closed after three keys: the wait for the fourth ends.
  pressInTurn({kKeyE, kKeyX, kKeyS}, 100, 100);
  screen.postQuit(1, t0 + 600);
  KeyConfig("player1.key");
  EXPECT_EQ(readText("player1.key"), kOldKeys);
  EXPECT_GE(elapsed(), 600u);
}

TEST_F(OptionsTest, AFailedFlipInTheKeyConfigurationKeepsThePlayersOldKeys) {
  platform::LockedPixels locked;
  ASSERT_EQ(display.primary->Lock(&locked), kOk);
  KeyConfig("player2.key");
  display.primary->Unlock();
  EXPECT_EQ(readText("player2.key"), kOldKeys);
  EXPECT_EQ(logLines(), std::vector<std::string>{"attract mode flip failed."});
}

TEST_F(OptionsTest, AKeyboardThatFailsEndsTheKeyConfigurationWithTheOldKeys) {
  // No key can come: the wait ends at the first failed read instead of logging for ever.
  screen.faults.keyboardRead = DIERR_INPUTLOST;
  screen.postQuit(0, t0 + 300);
  KeyConfig("player1.key");
  EXPECT_LT(elapsed(), 10u);
  EXPECT_EQ(readText("player1.key"), kOldKeys);
  EXPECT_EQ(logLines(), std::vector<std::string>{"Keyboard Fault."});
}

TEST_F(OptionsTest, ClosingTheWindowLeavesLikeSaveAndExitWhateverItsCode) {
  screen.postQuit(0, t0 + 200);
  EXPECT_TRUE(OptionsMenu());
  EXPECT_GE(elapsed(), 200u);
  EXPECT_LT(elapsed(), 220u);
  EXPECT_TRUE(logLines().empty());
}
