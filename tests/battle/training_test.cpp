// Training over the kit's content: revival, top-ups, the menu's codes and lines, restarts,
// the second side's switch, leaving, closing the window and failures.
#include "battle/training.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/music.h"
#include "battle/content_message.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "shell/game_screens.h"
#include "shell/random.h"
#include "support/kit_data.h"
#include "support/test_env.h"
#include "training/training_tools.h"

using testenv::logLines;

namespace {

constexpr uint8_t kKey0 = 0x0B, kKey1 = 0x02, kKey2 = 0x03, kKey3 = 0x04;
constexpr uint8_t kKeyM = 0x32, kKeyA = 0x1E, kKeyL = 0x26, kKeyR = 0x13;
constexpr uint8_t kJumpKey1 = 0x12;  // player one's up in the default keys

// One presented frame as the fixture saw it.
struct Seen {
  int32_t fight;  // how many restarts came before it
  BattlePhase phase;
  int32_t phaseFrames;  // frames of the phase shown before this one
  int32_t anim1, anim2;
  int32_t life1, life2;
  int32_t ki1, ki2;
  int32_t meteo1, meteo2;
  int32_t alive1, alive2;
  int32_t x2;
  bool menu;  // one of the training menu's own frames
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

class TrainingTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ForgetFights();
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
    openDisplay();
    ASSERT_TRUE(DIInit());
    ASSERT_EQ(ReadRoster(), 1);
    WriteDefaultKeys();
    SeedGameRandom(7);
    backend.onPresent = [this](const platform::Frame&) {
      if (fights.inView == nullptr) return;  // the menu on its own
      const BattleState& v = *fights.inView;
      if (!seen.empty() && seen.back().phase == BattlePhase::Fight && v.phase == BattlePhase::Entrance)
        ++restarts;
      const WarriorStatus& a = v.warriors[0].status;
      const WarriorStatus& b = v.warriors[1].status;
      // The menu flips its frames until its key is let go; the fight's next flip comes later.
      const bool menu = backend.tickCount() < menuUntil;
      seen.push_back({restarts, v.phase, v.phase_frames, a.anim, b.anim, a.life, b.life, a.ki, b.ki,
                      a.meteo, b.meteo, a.alive, b.alive, b.x, menu});
      if (menu) return;
      if (onFight && v.phase == BattlePhase::Fight) onFight(restarts, v.phase_frames);
    };
  }
  void TearDown() override {
    ForgetFights();
    GameTest::TearDown();
  }

  // Opens the training menu on the next fight frame and presses key in it.
  void pressInMenu(uint8_t key) {
    uint32_t t = backend.tickCount();
    backend.holdKey(DIK_ESCAPE, t, t + 30);
    backend.holdKey(key, t + 60, t + 80);
    menuUntil = t + 80;
  }

  // The fight frames of one fight, without the menu's.
  std::vector<Seen> fightFrames(int32_t fight) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.fight == fight && s.phase == BattlePhase::Fight && !s.menu) out.push_back(s);
    return out;
  }
  bool journalHas(const std::string& entry) const {
    const auto& j = backend.journal();
    return std::find(j.begin(), j.end(), entry) != j.end();
  }

  std::vector<Seen> seen;
  int32_t restarts = 0;
  uint32_t menuUntil = 0;
  std::function<void(int32_t fight, int32_t frame)> onFight;
};

// Knocked out with every target 0: back at full life by the next frame, and the fight goes on
// until the menu's Escape leaves with 0, stopping the music.
TEST_F(TrainingTest, KnockedOutFighterIsRevivedAndOnlyTheMenuLeaves) {
  ASSERT_TRUE(DMInit());
  backend.postQuit(99, backend.tickCount() + 600000);  // a hang would end with 99
  onFight = [this](int32_t, int32_t frame) {
    if (frame == 20) {
      WarriorStatus& a = fights.inView->warriors[0].status;
      WarriorStatus& b = fights.inView->warriors[1].status;
      a.life = 0;
      a.alive = 0;
      b.life = -40;
      b.alive = 0;
    }
    if (frame == 800) pressInMenu(DIK_ESCAPE);
  };
  EXPECT_EQ(RunTraining(2, 5, 3, fights), kTrainingLeave);

  std::vector<Seen> fight = fightFrames(0);
  ASSERT_GT(fight.size(), 800u);
  const Seen& after = fight[21];
  ASSERT_EQ(after.phaseFrames, 21);
  // Nobody presses a key, so nothing hits either fighter after the revival.
  EXPECT_EQ(after.life1, kRevivedLife);
  EXPECT_EQ(after.life2, kRevivedLife);
  EXPECT_EQ(after.alive1, 1);
  EXPECT_EQ(after.alive2, 1);
  EXPECT_EQ(restarts, 0);
  EXPECT_TRUE(journalHas("music stop"));
  EXPECT_EQ(fights.inView, nullptr) << "no fight is shown after training";
  EXPECT_TRUE(logLines().empty()) << testenv::logText();
}

// With the life target on, a fighter in its stance gains one point a frame and none while it
// jumps; a ki above the ki target stays, one below it climbs to it and stops there.
TEST_F(TrainingTest, TopUpsRaiseValuesBelowTheTargetsOnlyInTheStance) {
  backend.postQuit(99, backend.tickCount() + 600000);
  onFight = [this](int32_t, int32_t frame) {
    uint32_t t = backend.tickCount();
    if (frame == 10) pressInMenu(kKeyL);
    if (frame == 20) pressInMenu(kKey2);
    if (frame == 30) {
      WarriorStatus& a = fights.inView->warriors[0].status;
      WarriorStatus& b = fights.inView->warriors[1].status;
      a.life = b.life = 100;
      a.ki = 250;
      b.ki = 50;
    }
    // Player one jumps twice; player two stands.
    if (frame == 60 || frame == 130) backend.holdKey(kJumpKey1, t, t + 60);
    if (frame == 400) pressInMenu(DIK_ESCAPE);
  };
  EXPECT_EQ(RunTraining(0, 3, 3, fights), kTrainingLeave);

  std::vector<Seen> fight = fightFrames(0);
  ASSERT_GT(fight.size(), 400u);
  int32_t stance = 0, away = 0;
  for (size_t i = 31; i + 1 < 400; ++i) {
    const Seen& s = fight[i];
    const Seen& next = fight[i + 1];
    const int32_t gain = s.anim1 == 1 && s.life1 < kTrainingMaxLife ? 1 : 0;
    ASSERT_EQ(next.life1 - s.life1, gain) << "frame " << s.phaseFrames << " anim " << s.anim1;
    (s.anim1 == 1 ? stance : away)++;
    ASSERT_GE(next.ki1, 250) << "frame " << s.phaseFrames;
    ASSERT_EQ(next.ki2, std::min(200, s.ki2 + (s.anim2 == 1 ? 1 : 0))) << s.phaseFrames;
  }
  EXPECT_GT(stance, 50);
  EXPECT_GT(away, 10) << "player one's jumps left the stance";
  EXPECT_EQ(fight[399].ki2, 200);
  EXPECT_EQ(fight[399].life2, kTrainingMaxLife);
  EXPECT_EQ(fight[399].meteo1, 0) << "the Meteo target stayed 0";
}

// 3 and M, then R: the fight restarts from the entrance and the targets carry over, so ki and
// Meteo of both fighters climb to their maxima while they stand.
TEST_F(TrainingTest, TargetsSurviveARestart) {
  backend.postQuit(99, backend.tickCount() + 600000);
  onFight = [this](int32_t fight, int32_t frame) {
    if (fight == 0 && frame == 10) pressInMenu(kKey3);
    if (fight == 0 && frame == 20) pressInMenu(kKeyM);
    if (fight == 0 && frame == 30) pressInMenu(kKeyR);
    if (fight == 1 && frame == 400) pressInMenu(DIK_ESCAPE);
  };
  EXPECT_EQ(RunTraining(1, 4, 3, fights), kTrainingLeave);
  ASSERT_EQ(restarts, 1);
  EXPECT_EQ(fightFrames(0).back().phaseFrames, 30) << "R restarts without finishing its frame";
  bool entranceAgain = std::any_of(seen.begin(), seen.end(), [](const Seen& s) {
    return s.fight == 1 && s.phase == BattlePhase::Entrance;
  });
  EXPECT_TRUE(entranceAgain);
  std::vector<Seen> fight = fightFrames(1);
  ASSERT_GT(fight.size(), 400u);
  EXPECT_LT(fight.front().ki1, 300) << "a reset fighter starts below the target";
  EXPECT_EQ(fight[399].ki1, 300);
  EXPECT_EQ(fight[399].ki2, 300);
  EXPECT_EQ(fight[399].meteo1, kTrainingMaxMeteo);
  EXPECT_EQ(fight[399].meteo2, kTrainingMaxMeteo);
}

// A gives the second fighter to the computer and restarts; a second A gives it back to player
// two, who presses nothing, and restarts again.
TEST_F(TrainingTest, ASwitchesTheSecondSideAndRestarts) {
  backend.postQuit(99, backend.tickCount() + 900000);
  onFight = [this](int32_t fight, int32_t frame) {
    if (frame == 300 && fight < 2) pressInMenu(kKeyA);
    if (frame == 300 && fight == 2) pressInMenu(DIK_ESCAPE);
  };
  EXPECT_EQ(RunTraining(0, 1, 3, fights), kTrainingLeave);
  ASSERT_EQ(restarts, 2);
  auto moves = [this](int32_t fight) {
    std::vector<Seen> f = fightFrames(fight);
    EXPECT_GE(f.size(), 300u);
    int32_t changes = 0;
    for (size_t i = 1; i < f.size(); ++i) changes += f[i].x2 != f[i - 1].x2 ? 1 : 0;
    return changes;
  };
  EXPECT_EQ(moves(0), 0) << "player two presses nothing";
  EXPECT_GT(moves(1), 10) << "the computer moves the second fighter";
  EXPECT_EQ(moves(2), 0) << "player two has it back";
}

TEST_F(TrainingTest, MenuGivesTheCodeOfTheKeyPressed) {
  struct Case {
    uint8_t key;
    int32_t code;
  } cases[] = {{DIK_ESCAPE, kTrainingLeave}, {kKey0, kTrainingKi0},    {kKey1, kTrainingKi100},
               {kKey2, kTrainingKi200},      {kKey3, kTrainingKi300},  {kKeyM, kTrainingMeteo},
               {kKeyA, kTrainingSecondSide}, {kKeyL, kTrainingLife},   {kKeyR, kTrainingRestart},
               {DIK_RETURN, kTrainingBackToFight}, {DIK_PAUSE, kTrainingBackToFight}};
  for (const Case& c : cases) {
    uint32_t t = backend.tickCount();
    // The Escape that opened the menu is let go first; only then does a key count.
    backend.holdKey(DIK_ESCAPE, t, t + 20);
    backend.holdKey(c.key, t + 100, t + 120);
    int32_t frames = backend.framesPresented();
    EXPECT_EQ(TrainingMenu(), c.code) << int(c.key);
    EXPECT_GE(backend.tickCount(), t + 120) << "waits for the key to be let go";
    EXPECT_GT(backend.framesPresented(), frames);
    backend.advance(50);
  }
  EXPECT_TRUE(logLines().empty()) << testenv::logText();
}

// A font whose letters are white blocks 8 pixels tall: the title at the top, the eight lines
// at 2H to 16H, the last two at 200 - 3H and 200 - H, and nothing between them.
TEST_F(TrainingTest, MenuLinesSitEveryTwoLineHeights) {
  testenv::copyKitEntry("fonts");
  std::string text = "255 0 255\n";
  for (int i = 0; i < 26; ++i) {
    std::string name = std::string("glyphs/") + char('a' + i) + ".bmp";
    testenv::writeBinary(name, testenv::makeBmp24(4, 8, std::vector<uint32_t>(32, 0xFFFFFF)));
    text += std::string("glyphs\\") + char('a' + i) + ".bmp\n";
  }
  testenv::writeFile("fonts/battlefont.dat", text);
  ASSERT_TRUE(DDSwitchMode(320, 200, ModeSwitchCaller::Battle));
  uint32_t t = backend.tickCount();
  backend.holdKey(kKeyA, t + 50, t + 60);
  EXPECT_EQ(TrainingMenu(), kTrainingSecondSide);

  const platform::Frame& f = backend.lastFrame();
  auto inkInRows = [&](int32_t from, int32_t until, int32_t x0, int32_t x1) {
    for (int32_t y = from; y < until; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (f.at(x, y) != 0) return true;
    return false;
  };
  const int32_t h = 8;
  std::vector<int32_t> lines = {0};
  for (int32_t n = 2; n <= 16; n += 2) lines.push_back(n * h);
  lines.push_back(200 - 3 * h);
  lines.push_back(200 - h);
  int32_t y = 0;
  for (int32_t top : lines) {
    EXPECT_FALSE(inkInRows(y, top, 0, 320)) << "gap above " << top;
    EXPECT_TRUE(inkInRows(top, top + h, 0, 320)) << "line at " << top;
    y = top + h;
  }
  // The eight option lines start at the left edge; the title and the last two are centred.
  for (int32_t n = 2; n <= 16; n += 2) EXPECT_TRUE(inkInRows(n * h, n * h + h, 0, 1)) << n;
  for (int32_t top : {0, 200 - 3 * h, 200 - h}) EXPECT_FALSE(inkInRows(top, top + h, 0, 20)) << top;
  EXPECT_TRUE(logLines().empty()) << testenv::logText();
}

TEST_F(TrainingTest, AKeyboardThatFailsLeavesAtOnce) {
  // No key can come: the menu does not wait (and log) for ever. The wait for every key to be
  // let go and the wait for a key each log their failed read.
  backend.faults.keyboardRead = DIERR_INPUTLOST;
  uint32_t t = backend.tickCount();
  EXPECT_EQ(TrainingMenu(), kTrainingLeave);
  EXPECT_LE(backend.tickCount(), t + 10);
  EXPECT_EQ(logLines(), std::vector<std::string>(2, "Keyboard Fault."));
}

TEST_F(TrainingTest, MissingFontOrClosedWindowInTheMenu) {
  // A closed window goes back to the fight, whose frame wait gives the quit message's code.
  uint32_t t = backend.tickCount();
  backend.holdKey(DIK_ESCAPE, t, t + 20);
  backend.postQuit(4, t + 300);
  EXPECT_EQ(TrainingMenu(), kTrainingBackToFight);
  EXPECT_LE(backend.tickCount(), t + 305);

  testenv::copyKitEntry("fonts");
  std::filesystem::remove("fonts/battlefont.dat");
  EXPECT_EQ(TrainingMenu(), kTrainingLeave);
  EXPECT_TRUE(contains(logLines(), "No font dogg.")) << testenv::logText();
}

// Closing the window while the menu waits for a key ends training with the message's code.
TEST_F(TrainingTest, QuitMessageEndsTrainingWithItsCode) {
  struct Case {
    const char* name;
    int32_t menuAt;  // fight frame that opens the menu; -1 for none
  } cases[] = {{"in a frame", -1}, {"in the menu", 40}};
  for (const Case& c : cases) {
    seen.clear();
    restarts = 0;
    onFight = [this, c](int32_t, int32_t frame) {
      if (frame != c.menuAt) return;
      uint32_t t = backend.tickCount();
      backend.holdKey(DIK_ESCAPE, t, t + 20);
      backend.postQuit(9, t + 500);
    };
    if (c.menuAt < 0) backend.postQuit(9, backend.tickCount() + 3000);
    EXPECT_EQ(RunTraining(0, 1, 3, fights), 9) << c.name;
    EXPECT_EQ(fights.inView, nullptr) << c.name;
  }
}

TEST_F(TrainingTest, StartFailuresLogAndGiveZero) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    int32_t first, second;
    std::string line;
  } cases[] = {
      {"first", [] {}, -1, 1, "warrior1 get_data failed!"},
      {"second", [] {}, 0, 40, "warrior2 get_data failed!"},
      {"face", [] { std::filesystem::remove("face"); }, 0, 1, "face init failed!"},
      {"music", [this] { backend.faults.playMusic = true; ASSERT_TRUE(DMInit()); }, 0, 1,
       "Play Segment Failed."},
  };
  for (const Case& c : cases) {
    testenv::linkKitData();
    std::filesystem::remove("VTLerrorlog.txt");
    seen.clear();
    c.damage();
    EXPECT_EQ(RunTraining(c.first, c.second, 3, fights), 0) << c.name;
    EXPECT_TRUE(contains(logLines(), c.line)) << c.name << ": " << testenv::logText();
    EXPECT_TRUE(seen.empty()) << c.name;
  }
}

// Backspace reads both fighters and the stage again: an edited damage is in the fight from the
// restart on; a file broken afterwards leaves the fight running on what it had, without a
// restart, and says which file failed and why over the fight.
TEST_F(TrainingTest, BackspaceReloadsTheFightersOrKeepsThemWhenAFileFails) {
  backend.postQuit(99, backend.tickCount() + 600000);
  testenv::copyKitEntry("chars");
  const std::string ani = "chars/korrin/korrin.ani";
  const std::string original = testenv::readAll(ani);
  const std::string punch = "\n107 27 1 0 AMANv 12 0\n";
  ASSERT_NE(original.find(punch), std::string::npos);
  std::string edited = original;
  edited.replace(edited.find(punch), punch.size(), "\n107 27 1 0 AMANv 77 0\n");

  auto damage = [] { return fights.inView->warriors[0].Frame_Number(107)->damage; };
  int32_t before = 0, after = 0, kept = 0;
  int32_t brokenAtFrame = -1, lastFrameOfFight1 = -1;
  std::vector<std::string> reloaded, failed;
  onFight = [&](int32_t fight, int32_t frame) {
    const uint32_t t = backend.tickCount();
    if (fight == 0 && frame == 20) {
      before = damage();
      testenv::writeFile(ani, edited);
      backend.holdKey(kKeyReload, t, t + 30);
    }
    if (fight == 1 && frame == 2) reloaded = ShownContentMessage();
    if (fight == 1 && frame == 20) {
      after = damage();
      std::filesystem::resize_file(ani, 60);
      backend.holdKey(kKeyReload, t, t + 30);
      brokenAtFrame = frame;
    }
    if (fight == 1 && frame == 60) {
      failed = ShownContentMessage();
      kept = damage();
    }
    if (fight == 1) lastFrameOfFight1 = frame;
    if (fight == 1 && frame == 120) pressInMenu(DIK_ESCAPE);
  };
  EXPECT_EQ(RunTraining(0, 1, 3, fights), kTrainingLeave);
  EXPECT_EQ(before, 12);
  EXPECT_EQ(after, 77);
  EXPECT_EQ(kept, 77);
  EXPECT_EQ(reloaded, std::vector<std::string>{kContentMessageTexts[kReloaded]});
  // No second restart: the fight ran on from the broken reload to the menu.
  EXPECT_EQ(restarts, 1);
  EXPECT_GE(brokenAtFrame, 0);
  EXPECT_GE(lastFrameOfFight1, 120);
  ASSERT_FALSE(failed.empty());
  std::string said;
  for (const std::string& l : failed) said += l + " ";
  EXPECT_EQ(said.find(kContentMessageTexts[kReloadFailed]), 0u) << said;
  EXPECT_NE(said.find("chars\\korrin\\korrin.ani ended early"), std::string::npos) << said;
  EXPECT_TRUE(contains(logLines(), "Warrior::Get_Ani Failed!")) << testenv::logText();
}

// Each fight owns its state: training after a battle starts from its own fighters, not from
// what the battle left.
TEST_F(TrainingTest, TrainingHasItsOwnFighters) {
  ForgetFights();
  backend.postQuit(99, backend.tickCount() + 600000);
  const BattleState* battleState = nullptr;
  std::string battleName;
  backend.onPresent = [&](const platform::Frame&) {
    if (fights.inView == nullptr || fights.inView->phase != BattlePhase::Fight) return;
    battleState = fights.inView;
    battleName = fights.inView->warriors[0].status.name;
    fights.inView->warriors[0].status.life = 0;
    fights.inView->warriors[0].status.alive = 0;
  };
  EXPECT_EQ(RunBattle(0, 1, 3, fights), 2);
  EXPECT_EQ(fights.inView, nullptr);

  bool looked = false;
  backend.onPresent = [&](const platform::Frame&) {
    const BattleState* v = fights.inView;
    if (v == nullptr || v->phase != BattlePhase::Fight || v->phase_frames != 5) return;
    looked = true;
    EXPECT_EQ(v->warriors[0].status.life, 300);
    EXPECT_NE(std::string(v->warriors[0].status.name), battleName);
    EXPECT_STREQ(v->warriors[0].status.name, roster.entries[2].name);
    pressInMenu(DIK_ESCAPE);
  };
  EXPECT_EQ(RunTraining(2, 3, 3, fights), kTrainingLeave);
  EXPECT_TRUE(looked);
  EXPECT_NE(battleState, nullptr);
  EXPECT_TRUE(logLines().empty()) << testenv::logText();
}
