// The pause key's freeze and the battle menu, driven by scripted keys on the virtual clock.
#include "battle/pause_menu.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "battle/training.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "input/pad_buttons.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "support/tap_script.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

constexpr uint8_t kKeyA = 0x1E;
constexpr uint8_t kKeyD = 0x20;

// A tap's length or a gap in ms, at random between low and high.
struct Taps {
  std::mt19937 random;
  uint32_t between(uint32_t low, uint32_t high) {
    return low + uint32_t(random() % (high - low + 1));
  }
};

// Every letter is a white block 4 pixels wide; A is 16 pixels tall, the rest 12.
void writeBattleFont() {
  std::string text = "255 0 255\n";
  for (int i = 0; i < 26; ++i) {
    int h = i == 0 ? 16 : 12;
    std::string name = std::string("glyphs/") + char('a' + i) + ".bmp";
    testenv::writeBinary(name,
                         testenv::makeBmp24(4, h, std::vector<uint32_t>(size_t(4 * h), 0xFFFFFF)));
    text += std::string("glyphs\\") + char('a' + i) + ".bmp\n";
  }
  testenv::writeFile("fonts/battlefont.dat", text);
}

}  // namespace

class PauseTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    openDisplay();
    ASSERT_TRUE(DIInit());
    backend.setClock(1000);
  }
  // Holds a key from t0 + from until t0 + until.
  void hold(uint8_t code, uint32_t from, uint32_t until) {
    backend.holdKey(code, t0 + from, t0 + until);
  }
  uint32_t elapsed() { return backend.tickCount() - t0; }
  const uint32_t t0 = 1000;
};

TEST_F(PauseTest, OneReadDecidesWithoutPause) {
  struct Case {
    std::vector<uint8_t> keys;
    bool goOn;
  } cases[] = {
      {{}, true}, {{kKeyA}, true}, {{DIK_ESCAPE}, false}, {{DIK_ESCAPE, DIK_PAUSE}, false}};
  for (const Case& c : cases) {
    uint32_t start = backend.tickCount();
    for (uint8_t k : c.keys) backend.holdKey(k, start, start + 5);
    EXPECT_EQ(PauseCheck(), c.goOn) << c.keys.size();
    EXPECT_EQ(backend.tickCount() - start, platform::HeadlessBackend::kKeyboardReadMs);
    backend.advance(10);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PauseTest, AnUnreadableKeyboardOpensTheMenu) {
  backend.faults.keyboardRead = DIERR_INPUTLOST;
  EXPECT_FALSE(PauseCheck());
  std::vector<std::string> expected = {DIResultName(DIERR_INPUTLOST)};
  EXPECT_EQ(logLines(), expected);
}

TEST_F(PauseTest, PauseFreezesUntilPressedAgainAndTheKeysDownWithItAreLetGo) {
  int32_t frames = backend.framesPresented();
  hold(DIK_PAUSE, 0, 20);
  hold(kKeyA, 40, 60);        // ignored while frozen
  hold(DIK_ESCAPE, 70, 80);   // ignored while frozen
  hold(kKeyA, 90, 150);       // down with the second Pause: let go before the fight goes on
  hold(DIK_PAUSE, 100, 120);  // lets go once it and A are up
  hold(kKeyD, 110, 400);      // pressed after it: the fighters have it at once
  EXPECT_TRUE(PauseCheck());
  EXPECT_GE(elapsed(), 150u);
  EXPECT_LE(elapsed(), 155u);
  EXPECT_EQ(backend.framesPresented(), frames);
  EXPECT_TRUE(logLines().empty());
  // Frozen, the keyboard is read with a rest before each next read, not back to back (the
  // wait for Pause starts right after the wait for every key to be let go read the keyboard).
  EXPECT_LE(backend.longestReadRun(), 2);
}

// Pause tapped to freeze and tapped again to go on, 3 to 150 ms each, at random moments. Half
// the time a fighter's key is held from before the first Pause until after the second: the
// freeze waits for it, and the second Pause, let go meanwhile, still ends it. Otherwise a key
// that goes down after the second Pause is not waited for.
TEST_F(PauseTest, EverySecondTapOfPauseEndsTheFreeze) {
  Taps taps{std::mt19937(5)};
  for (int run = 0; run < 32; ++run) {
    SCOPED_TRACE(run);
    const bool fighterKey = run % 2 == 1;
    const uint32_t t = backend.tickCount();
    const uint32_t pauseUp = t + taps.between(3, 150);
    const uint32_t again = pauseUp + taps.between(10, 250);
    const uint32_t againUp = again + taps.between(3, 150);
    const uint32_t keyUp = fighterKey ? againUp + taps.between(5, 100) : againUp + 300;
    backend.holdKey(DIK_PAUSE, t, pauseUp);
    backend.holdKey(DIK_PAUSE, again, againUp);
    backend.holdKey(kKeyD, fighterKey ? t : again + 5, keyUp);
    testenv::ScriptBackstop(backend, DIK_PAUSE, 1, keyUp + 1000);
    EXPECT_TRUE(PauseCheck());
    EXPECT_GE(backend.tickCount(), fighterKey ? keyUp : againUp);
    EXPECT_LE(backend.tickCount(), (fighterKey ? keyUp : againUp) + 5);
    backend.setClock(keyUp + 1200);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PauseTest, AClosedWindowEndsTheFreeze) {
  hold(DIK_PAUSE, 0, 20);
  backend.postQuit(3, t0 + 200);
  EXPECT_TRUE(PauseCheck());
  EXPECT_GE(elapsed(), 200u);
  EXPECT_LE(elapsed(), 205u);
}

class BattleMenuTest : public PauseTest {
 protected:
  void SetUp() override {
    PauseTest::SetUp();
    writeBattleFont();
  }
  bool rowHasInk(int32_t y) {
    const platform::Frame& f = backend.lastFrame();
    for (int32_t x = 0; x < f.width; ++x)
      if (f.at(x, y) != 0) return true;
    return false;
  }
};

TEST_F(BattleMenuTest, EscapeQuitsOnlyOnASecondPressAndAnyOtherKeyReturns) {
  struct Case {
    uint8_t key;  // pressed from 100 to 120, after the Escape that opened the menu
    int32_t result;
  } cases[] = {{DIK_ESCAPE, kMenuQuitBattle},
               {kKeyA, kMenuReturnToBattle},
               {DIK_PAUSE, kMenuReturnToBattle},
               {DIK_RETURN, kMenuReturnToBattle}};
  uint32_t base = 0;
  for (const Case& c : cases) {
    hold(DIK_ESCAPE, base, base + 20);
    hold(c.key, base + 100, base + 120);
    int32_t frames = backend.framesPresented();
    EXPECT_EQ(BattleMenu(), c.result) << int(c.key);
    // It waited for the key to be let go, and showed the menu meanwhile.
    EXPECT_GE(elapsed(), base + 120) << int(c.key);
    EXPECT_LE(elapsed(), base + 125) << int(c.key);
    EXPECT_GT(backend.framesPresented(), frames) << int(c.key);
    base += 200;
    backend.setClock(t0 + base);
  }
  EXPECT_TRUE(logLines().empty());
}

// The menus over a fight, opened by an Escape the pause check read and answered by a tap at a
// random moment, 3 to 150 ms long, that often goes down before the opening Escape is up: the
// answer is the key tapped, given as soon as it and the opening Escape are up.
TEST_F(BattleMenuTest, EachMenuTakesTheKeyTappedHoweverShortAndWheneverItComes) {
  struct Answer {
    uint8_t key;
    int32_t result;
  };
  struct Case {
    const char* name;
    int32_t (*menu)();
    std::vector<Answer> answers;
  } const cases[] = {
      {"battle menu",
       BattleMenu,
       {{DIK_ESCAPE, kMenuQuitBattle},
        {kKeyA, kMenuReturnToBattle},
        {DIK_RETURN, kMenuReturnToBattle}}},
      {"training menu",
       TrainingMenu,
       {{DIK_ESCAPE, kTrainingLeave},
        {0x0B, kTrainingKi0},
        {0x04, kTrainingKi300},
        {0x32, kTrainingMeteo},
        {0x13, kTrainingRestart},
        {kKeyD, kTrainingBackToFight}}},
  };
  Taps taps{std::mt19937(9)};
  for (const Case& c : cases) {
    for (int run = 0; run < 32; ++run) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(run));
      const Answer& answer = c.answers[taps.random() % c.answers.size()];
      const uint32_t t = backend.tickCount();
      const uint32_t openUp = t + taps.between(3, 150);
      // Escape only once the opening one is up; any other key at any moment.
      const uint32_t press = (answer.key == DIK_ESCAPE ? openUp : t) + taps.between(10, 250);
      const uint32_t pressUp = press + taps.between(3, 150);
      backend.holdKey(DIK_ESCAPE, t, openUp);
      backend.holdKey(answer.key, press, pressUp);
      testenv::ScriptBackstop(backend, kKeyA, 1, std::max(openUp, pressUp) + 1000);
      EXPECT_FALSE(PauseCheck());
      EXPECT_EQ(c.menu(), answer.result);
      EXPECT_GE(backend.tickCount(), press);
      EXPECT_LE(backend.tickCount(), std::max(openUp, pressUp) + 10);
      backend.setClock(std::max(openUp, pressUp) + 1200);
    }
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(BattleMenuTest, ItsThreeLinesSitAtTheTopAndAboveTheBottom) {
  hold(kKeyA, 50, 60);
  EXPECT_EQ(BattleMenu(), kMenuReturnToBattle);
  struct Band {
    int32_t from, until;
    bool ink;
  } bands[] = {
      {0, 16, true}, {16, 152, false}, {152, 168, true}, {168, 184, false}, {184, 200, true}};
  for (const Band& b : bands) {
    bool any = false;
    for (int32_t y = b.from; y < b.until; ++y) any = any || rowHasInk(y);
    if (b.ink)
      EXPECT_TRUE(any) << b.from;
    else
      EXPECT_FALSE(any) << b.from;
  }
  // Each line's tallest letter (A) fills the band's first row.
  EXPECT_TRUE(rowHasInk(0));
  EXPECT_TRUE(rowHasInk(152));
  EXPECT_TRUE(rowHasInk(184));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(BattleMenuTest, ClosingTheWindowReturnsToTheBattle) {
  hold(DIK_ESCAPE, 0, 20);
  backend.postQuit(4, t0 + 300);
  EXPECT_EQ(BattleMenu(), kMenuReturnToBattle);
  EXPECT_GE(elapsed(), 300u);
  EXPECT_LE(elapsed(), 305u);
}

TEST_F(BattleMenuTest, AKeyboardThatFailsQuitsTheBattleAtOnce) {
  backend.faults.keyboardRead = DIERR_INPUTLOST;
  backend.postQuit(4, t0 + 300);
  EXPECT_EQ(BattleMenu(), kMenuQuitBattle);
  EXPECT_LT(elapsed(), 10u);
  // One from the wait for every key to be let go, one from the wait for a key.
  EXPECT_EQ(logLines(), std::vector<std::string>(2, "Keyboard Fault."));
}

TEST_F(BattleMenuTest, AMissingFontOrAFailedFlipQuitsTheBattle) {
  std::filesystem::remove("fonts/battlefont.dat");
  hold(kKeyA, 0, 20);
  EXPECT_EQ(BattleMenu(), kMenuQuitBattle);
  std::vector<std::string> expected = {"could not find this font file.", "No font dogg."};
  EXPECT_EQ(logLines(), expected);

  writeBattleFont();
  platform::LockedPixels locked;
  ASSERT_EQ(display.back->Lock(&locked), kOk);
  EXPECT_EQ(BattleMenu(), kMenuQuitBattle);
  display.back->Unlock();
  expected.push_back("FrontBuff Flip Failed!");
  EXPECT_EQ(logLines(), expected);
}

// The freeze and both menus hold every sound where it is while they are up, leave the music
// playing, and give the frame back the time they took, so the sounds and the frame go on
// together; leaving by any way lets the sounds go on.
TEST_F(BattleMenuTest, SoundsHoldWhileTheFightStandsStillAndTheMusicPlaysOn) {
  struct Case {
    const char* name;
    uint8_t opens;  // held from 0 to 20
    uint8_t ends;   // held from 3000 to 3020
    int32_t (*stop)();
    int32_t result;
  } const cases[] = {
      {"pause", DIK_PAUSE, DIK_PAUSE, [] { return int32_t(PauseCheck()); }, 1},
      {"battle menu", DIK_ESCAPE, kKeyA, BattleMenu, kMenuReturnToBattle},
      {"battle menu quit", DIK_ESCAPE, DIK_ESCAPE, BattleMenu, kMenuQuitBattle},
      {"training menu", DIK_ESCAPE, 0x02, TrainingMenu, kTrainingKi100},
  };
  sound = {};
  ASSERT_TRUE(DSInit());
  platform::WaveFormat format{platform::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
  const std::vector<uint8_t> pcm(44100 * 20);  // 20 s, longer than every case together
  uint32_t sound = 0;
  ASSERT_EQ(backend.createSound(format, pcm.data(), uint32_t(pcm.size()), sound), kOk);
  ASSERT_EQ(backend.playSound(sound), kOk);
  ASSERT_TRUE(backend.playMusic(1, 0));
  uint32_t base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.setClock(t0 + base);
    hold(c.opens, base, base + 20);
    hold(c.ends, base + 3000, base + 3020);
    frameStart = backend.tickCount();
    const uint32_t start = backend.tickCount();
    const uint32_t before = backend.soundPositionMs(sound);
    int32_t shown = 0;
    backend.onPresent = [&](const platform::Frame&) {
      ++shown;
      EXPECT_TRUE(backend.soundsPaused());
      EXPECT_EQ(backend.soundPositionMs(sound), before);
      EXPECT_EQ(backend.musicPlaying(), 1u);
    };
    EXPECT_EQ(c.stop(), c.result);
    backend.onPresent = nullptr;
    const uint32_t took = backend.tickCount() - start;
    EXPECT_GE(took, 3020u);
    EXPECT_EQ(shown > 0, c.opens == DIK_ESCAPE);  // the menus show, the freeze does not
    EXPECT_FALSE(backend.soundsPaused());
    EXPECT_TRUE(backend.soundPlaying(sound));
    // What the sound played is what the frame was not given back: a read or so.
    const uint32_t played = backend.soundPositionMs(sound) - before;
    EXPECT_LE(played, 2u);
    EXPECT_EQ(played, took - (frameStart - start));
    EXPECT_EQ(backend.musicPlaying(), 1u);
    base += 4000;
  }
  EXPECT_TRUE(logLines().empty());
}

// In a fight a pad's Start asks for the menu and its Back freezes, unless the pad fights with
// them; its fighting buttons stay the fighter's. The menus then take the pad too.
TEST_F(BattleMenuTest, APadsStartOpensTheMenuWhereItsButtonsAnswer) {
  auto press = [&](uint32_t pad, uint32_t buttons, uint32_t from, uint32_t until) {
    platform::JoystickReading r;
    r.buttons = buttons;
    backend.holdJoystick(pad, r, t0 + from, t0 + until);
  };
  constexpr uint32_t kStart = 1u << 6, kBack = 1u << 7;
  struct Case {
    const char* what;
    uint32_t pad, buttons;
    bool goOn;
  } const cases[] = {{"Foot", 0, 0b10, true},
                     {"Start", 0, kStart, false},
                     {"the right pad's Start", 1, kStart, false},
                     {"every fighting button", 1, 0b111111, true}};
  uint32_t base = 0;
  for (const Case& c : cases) {
    backend.setClock(t0 + base);
    press(c.pad, c.buttons, base, base + 5);
    EXPECT_EQ(PauseCheck(), c.goOn) << c.what;
    base += 100;
  }
  // Back freezes as Pause does; Back again goes on.
  backend.setClock(t0 + base);
  press(0, kBack, base, base + 70);
  press(0, kBack, base + 150, base + 220);
  EXPECT_TRUE(PauseCheck());
  EXPECT_GE(elapsed(), base + 220);
  EXPECT_LE(elapsed(), base + 280);
  base += 400;

  // The menu: B quits, A goes back to the battle.
  for (const auto& [buttons, result] : {std::pair{2u, kMenuQuitBattle}, {1u, kMenuReturnToBattle}}) {
    backend.setClock(t0 + base);
    press(0, kStart, base, base + 70);
    press(0, buttons, base + 150, base + 220);
    EXPECT_EQ(BattleMenu(), result) << buttons;
    EXPECT_GE(elapsed(), base + 220) << "the button is let go first";
    EXPECT_LE(elapsed(), base + 280);
    base += 400;
  }

  // A pad that fights with Start keeps it: it no longer asks for the menu.
  PadButtons pad = DefaultPadButtons();
  pad.button[0] = 7;
  ASSERT_TRUE(WritePadButtons("pad1.cfg", pad));
  LoadPadButtons();
  EXPECT_EQ(FightPadKeys(1).buttons[6], 0);
  EXPECT_EQ(FightPadKeys(2).buttons[6], DIK_ESCAPE);
  backend.setClock(t0 + base);
  press(0, kStart, base, base + 5);
  EXPECT_TRUE(PauseCheck());
  EXPECT_TRUE(logLines().empty());
  std::remove("pad1.cfg");
  LoadPadButtons();
}
