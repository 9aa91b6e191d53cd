// Training's tools: they draw over the fight and never change it; the dummy's modes and the
// recording give the second side its input; the settings file keeps the choices.
#include "training/training_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "battle/battle.h"
#include "platform/gdi.h"
#include "shell/game_screens.h"
#include "sim/sim_run_fixture.h"
#include "support/test_env.h"
#include "training/overlay_canvas.h"
#include "training/training_observer.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t bit(Binding b) {
  return uint16_t(1u << b);
}

using testenv::readAll;

// A training fight of two players: player one walks in, punches and kicks; player two crouches
// and punches back now and then.
std::string fightScript() {
  std::string s = "@60 D down\n@100 D up\n";
  for (int f = 110; f < 600; f += 30) {
    s += "@" + std::to_string(f) + " 1 down\n@" + std::to_string(f + 3) + " 1 up\n";
    s += "@" + std::to_string(f + 12) + " 2 down\n@" + std::to_string(f + 15) + " 2 up\n";
  }
  for (int f = 130; f < 600; f += 70)
    s += "@" + std::to_string(f) + " DOWN down\n@" + std::to_string(f + 20) + " DOWN up\n";
  return s;
}

// Every tool turned on along the way, the lines shown, the move list shown and put away.
std::string toolKeys() {
  std::string s;
  int f = 120;
  for (const char* key : {"F1", "F2", "F3", "F4", "F11", "F5", "F5"}) {
    s += "@" + std::to_string(f) + " " + key + " down\n@" + std::to_string(f + 2) + " " + key +
         " up\n";
    f += 40;
  }
  return s;
}

struct TrainingRun {
  std::vector<uint32_t> checksums;  // the fight's state after each flipped frame
};

}  // namespace

class TrainingToolsRunTest : public SimRunTest {
 protected:
  // The settings file is as given (none when empty) before the run.
  TrainingRun train(const std::string& script, const std::string& frames,
                    const std::string& settings = "") {
    fs::remove("training.cfg");
    if (!settings.empty()) std::ofstream("training.cfg") << settings;
    std::ofstream("keys.txt") << script;
    sim::Options o;
    std::string error;
    EXPECT_TRUE(sim::ParseArguments({"--keys", "keys.txt", "--max-frames", "600", "--frames",
                                     frames, "--every", "100", "--training", "0", "1"},
                                    o, error))
        << error;
    TrainingRun run;
    o.afterFrame = [&](platform::HeadlessBackend&, int32_t) {
      run.checksums.push_back(fights.inView != nullptr ? BattleChecksum(*fights.inView) : 0);
    };
    sim::Outcome outcome;
    EXPECT_TRUE(sim::Run(o, outcome, error)) << error;
    platform::installBackend(&backend);
    return run;
  }
};

// The same training fight with and without every tool on goes through the same states, frame by
// frame; only the pictures differ.
TEST_F(TrainingToolsRunTest, ToolsLeaveTheFightAsItIs) {
  const TrainingRun plain = train(fightScript(), "plain");
  const TrainingRun tooled = train(fightScript() + toolKeys(), "tooled");
  ASSERT_EQ(plain.checksums.size(), 600u);
  EXPECT_EQ(plain.checksums, tooled.checksums);
  EXPECT_TRUE(readAll("plain/frame000100.bmp") == readAll("tooled/frame000100.bmp"))
      << "no tool was on yet at frame 100";
  EXPECT_FALSE(readAll("plain/frame000500.bmp") == readAll("tooled/frame000500.bmp"));
  const TrainingSettings kept = ReadTrainingSettings("training.cfg");
  EXPECT_TRUE(kept.boxes && kept.inputs && kept.frameData && kept.damage && kept.lines);
  EXPECT_FALSE(kept.moveList) << "the second F5 went past Korrin's one page";
}

namespace {

std::string keyPress(int frame, const char* key) {
  return "@" + std::to_string(frame) + " " + key + " down\n@" + std::to_string(frame + 2) + " " +
         key + " up\n";
}

// Where two pictures of the same size differ, as the smallest rectangle holding every such pixel
// (empty when they are the same).
platform::Rect differing(const std::string& a, const std::string& b) {
  const auto pa = platform::loadBitmapFile(a.c_str()), pb = platform::loadBitmapFile(b.c_str());
  platform::Rect r{0, 0, 0, 0};
  if (!pa || !pb || pa->width != pb->width || pa->height != pb->height) {
    ADD_FAILURE() << a << " or " << b << " did not load as pictures of one size";
    return r;
  }
  bool any = false;
  for (int32_t y = 0; y < pa->height; ++y)
    for (int32_t x = 0; x < pa->width; ++x) {
      if (pa->at(x, y) == pb->at(x, y)) continue;
      r = any ? platform::Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                               std::max(r.bottom, y + 1)}
              : platform::Rect{x, y, x + 1, y + 1};
      any = true;
    }
  return r;
}

}  // namespace

// What a player meets: with every tool off, one line above the fighters names the keys, and it
// is gone for good once a tool key is used; F11's help shows over the other tools; after a long
// run of inputs each side's input panel still keeps to its corner.
TEST_F(TrainingToolsRunTest, HintHelpAndInputPanelsKeepTheirPlaces) {
  const TrainingRun quiet = train(fightScript(), "quiet", "hint off\n");
  const TrainingRun hinted = train(fightScript(), "hinted");
  EXPECT_TRUE(ReadTrainingSettings("training.cfg").hint) << "no tool key was used";
  const TrainingRun tools = train(
      fightScript() + keyPress(120, "F2") + keyPress(140, "F3") + keyPress(350, "F11"), "tools");
  EXPECT_FALSE(ReadTrainingSettings("training.cfg").hint);
  EXPECT_EQ(quiet.checksums, hinted.checksums);
  EXPECT_EQ(quiet.checksums, tools.checksums);

  // The hint: one line where the state line goes, clear of the gauges above and the fighters.
  for (const char* frame : {"/frame000100.bmp", "/frame000500.bmp"}) {
    const platform::Rect hint =
        differing(std::string("quiet") + frame, std::string("hinted") + frame);
    EXPECT_GE(hint.top, kStateY - 1);
    EXPECT_LE(hint.bottom, kStateY + kTextLine);
    EXPECT_LE(hint.right, OverlayCanvas::TextWidth(kToolsHint) + 3);
    EXPECT_GT(hint.right, 0) << "the hint is drawn";
  }
  // The tools run showed it too before its first key; the key put it away for the next fight.
  EXPECT_EQ(differing("hinted/frame000100.bmp", "tools/frame000100.bmp").right, 0);

  // Hundreds of inputs later, the left column ends where its lines do.
  const int32_t panelBottom = kPanelTop + (kInputLinesShown + 1) * kTextLine;
  const auto quietShot = platform::loadBitmapFile("quiet/frame000300.bmp");
  const auto toolShot = platform::loadBitmapFile("tools/frame000300.bmp");
  ASSERT_TRUE(quietShot && toolShot);
  int32_t lowest = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < kInputColumnWidth; ++x)
      if (quietShot->at(x, y) != toolShot->at(x, y)) lowest = y;
  EXPECT_GT(lowest, kPanelTop) << "the input panel is drawn";
  EXPECT_LT(lowest, panelBottom);
  EXPECT_GE(tools.checksums.size(), 600u);

  // F11 with the inputs and frame data on: its help shows over them, below their lines.
  const platform::Rect before = differing("quiet/frame000300.bmp", "tools/frame000300.bmp");
  const platform::Rect help = differing("quiet/frame000400.bmp", "tools/frame000400.bmp");
  EXPECT_LT(before.bottom, kPanelTop + 10 * kTextLine);
  EXPECT_GE(help.bottom, kPanelTop + int32_t(HelpLines(TrainingSettings()).size()) * kTextLine);
}

// The second side's input by the dummy's mode; the training menu's computer overrides them all.
TEST(TrainingDummy, EachModeGivesTheSecondSideItsInput) {
  auto state = std::make_unique<BattleState>();
  std::memset(static_cast<void*>(state.get()), 0, sizeof *state);
  state->warriors[1].status.facing_left = 1;
  const SideInput p2 = {uint16_t(bit(kBindFoot)), 2, 0};
  struct Case {
    DummyMode mode;
    bool threatened;
    uint16_t keys;
    int32_t human2;
  } cases[] = {
      {DummyMode::PlayerTwo, false, bit(kBindFoot), 1},
      {DummyMode::Stand, false, 0, 1},
      {DummyMode::Crouch, false, bit(kBindDown), 1},
      {DummyMode::Jump, false, bit(kBindUp), 1},
      {DummyMode::GuardAll, false, 0, 1},
      {DummyMode::GuardAll, true, bit(kBindRight), 1},
      {DummyMode::Computer, false, bit(kBindFoot), 0},
  };
  const std::string path = (fs::temp_directory_path() / "vantorel-dummy-test.cfg").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TrainingSettings s;
    s.dummy = c.mode;
    ASSERT_TRUE(WriteTrainingSettings(path, s));
    TrainingTools tools;
    tools.Begin(path);
    ASSERT_EQ(tools.settings().dummy, c.mode);
    state->warriors[0].status.current_frame.event = c.threatened ? 'A' : 'M';
    StepRules rules = {true, true, true, 1, 1, 1};
    FrameInput in = {{IdleInput(), p2}};
    tools.Adjust(*state, rules, in);
    EXPECT_EQ(in.sides[1].keys, c.keys);
    EXPECT_EQ(rules.human2, c.human2);
    // The training menu's computer plays the side, whatever the mode.
    StepRules computer = {true, true, true, 1, 1, 0};
    FrameInput untouched = {{IdleInput(), IdleInput()}};
    tools.Adjust(*state, computer, untouched);
    EXPECT_EQ(computer.human2, 0);
  }
  fs::remove(path);
}

// F6 records player one's keys as the second side's (the first standing still), F7 plays them
// back as the dummy, turned round when the dummy faces the other way; with the loop switch it
// plays again, without it the dummy then stands.
TEST(TrainingDummy, ARecordingPlaysBackAsTheDummy) {
  auto state = std::make_unique<BattleState>();
  std::memset(static_cast<void*>(state.get()), 0, sizeof *state);
  state->warriors[1].status.facing_left = 1;
  TrainingTools tools;
  tools.Begin("");
  uint8_t keys[256] = {};
  auto press = [&](uint8_t code) {
    keys[code] = 0x80;
    tools.HandleKeys(keys, *state);
    keys[code] = 0;
    tools.HandleKeys(keys, *state);
  };
  const uint16_t played[] = {bit(kBindLeft), bit(kBindLeft), bit(kBindFist), 0};
  press(kKeyF6);
  ASSERT_TRUE(tools.recording());
  for (uint16_t k : played) {
    StepRules rules = {true, true, true, 1, 1, 1};
    FrameInput in = {{SideInput{k, 2, 0}, IdleInput()}};
    tools.Adjust(*state, rules, in);
    EXPECT_EQ(in.sides[0].keys, 0) << "the first side stands while the player records";
    EXPECT_EQ(in.sides[1].keys, k);
  }
  press(kKeyF6);
  EXPECT_FALSE(tools.recording());
  EXPECT_EQ(tools.recordedFrames(), 4);

  auto playedBack = [&](int32_t frames) {
    std::vector<uint16_t> out;
    for (int32_t i = 0; i < frames; ++i) {
      StepRules rules = {true, true, true, 1, 1, 1};
      FrameInput in = {{IdleInput(), SideInput{bit(kBindFoot), 2, 0}}};
      tools.Adjust(*state, rules, in);
      out.push_back(in.sides[1].keys);
    }
    return out;
  };
  press(kKeyF7);
  EXPECT_EQ(tools.settings().dummy, DummyMode::Recording);
  EXPECT_EQ(playedBack(6), (std::vector<uint16_t>{played[0], played[1], played[2], 0, 0, 0}));
  // Facing right now (the sides crossed): left becomes right.
  state->warriors[1].status.facing_left = 0;
  press(kKeyF10);
  press(kKeyF7);
  EXPECT_EQ(playedBack(6), (std::vector<uint16_t>{bit(kBindRight), bit(kBindRight), bit(kBindFist),
                                                  0, bit(kBindRight), bit(kBindRight)}));
}

// The settings file: what it holds comes back; unknown names, bad values and junk are passed
// over; a missing file gives the defaults.
TEST(TrainingSettingsFile, KeepsTheChoicesAndSkipsJunk) {
  const fs::path path = fs::temp_directory_path() / "vantorel-training-test.cfg";
  TrainingSettings s;
  s.boxes = s.damage = s.loop = true;
  s.dummy = DummyMode::GuardAll;
  ASSERT_TRUE(WriteTrainingSettings(path.string(), s));
  TrainingSettings back = ReadTrainingSettings(path.string());
  EXPECT_TRUE(back.boxes && back.damage && back.loop);
  EXPECT_FALSE(back.inputs || back.frameData || back.moveList || back.lines);
  EXPECT_EQ(back.dummy, DummyMode::GuardAll);
  std::ofstream(path) << "boxes maybe\ninputs on\ndummy flying\n\x01\x02 junk\nframe_data\n";
  back = ReadTrainingSettings(path.string());
  EXPECT_FALSE(back.boxes);
  EXPECT_TRUE(back.inputs);
  EXPECT_FALSE(back.frameData);
  EXPECT_EQ(back.dummy, DummyMode::PlayerTwo);
  fs::remove(path);
  back = ReadTrainingSettings(path.string());
  EXPECT_FALSE(back.anyShown());
}

// The move list is read from the fighter's own attack table: every special, big ki attack and
// Meteo combo, its command as the player enters it for the fighter's facing.
TEST(TrainingMoveList, CommandsAreDrawnForTheFacing) {
  EXPECT_EQ(CommandText("1fd", 3, false),
            std::string(1, kArrowDown) + std::string(1, kArrowRight) + " FIST");
  EXPECT_EQ(CommandText("1fd", 3, true),
            std::string(1, kArrowDown) + std::string(1, kArrowLeft) + " FIST");
  EXPECT_EQ(CommandText("3Sb", 3, false),
            std::string(1, kArrowLeft) + std::string(1, kArrowDownLeft) + " KI");
  EXPECT_EQ(CommandText("tj", 2, true), "FLICK" + std::string(1, kArrowLeft) + " FIST+FOOT");
}

// The damage readout: hits landed while the defender still reels add up to one combo; once it
// takes commands again, the next hit starts a new one. A guarded hit's chip counts as a hit.
TEST(TrainingDamage, ACombosHitsAddUpUntilTheDefenderRecovers) {
  auto state = std::make_unique<BattleState>();
  std::memset(static_cast<void*>(state.get()), 0, sizeof *state);
  WarriorStatus& defender = state->warriors[1].status;
  defender.life = 300;
  defender.current_frame.control = 1;
  TrainingObserver seen;
  // Each frame: the defender's life after it, its state, and whether its frame gives control.
  struct Frame {
    int32_t life, state, control;
  } frames[] = {{288, 4, 0}, {288, 4, 0}, {279, 4, 0}, {279, 0, 1},
                {269, 4, 0}, {269, 0, 1}, {268, 5, 0}};
  std::vector<DamageReadout> after;
  for (const Frame& f : frames) {
    seen.Before(*state);
    defender.life = f.life;
    defender.state = f.state;
    defender.current_frame.control = f.control;
    seen.After(*state);
    after.push_back(seen.side(0).damage);
  }
  EXPECT_EQ(after[0].last, 12);
  EXPECT_EQ(after[2].comboHits, 2);
  EXPECT_EQ(after[2].comboDamage, 21);
  EXPECT_EQ(after[4].comboHits, 1) << "the defender had recovered";
  EXPECT_EQ(after[4].comboDamage, 10);
  EXPECT_EQ(after[6].last, 1);
  EXPECT_TRUE(after[6].lastGuarded);
  EXPECT_EQ(seen.side(1).damage.comboHits, 0) << "the first side was never hit";
}
