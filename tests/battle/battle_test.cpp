// Whole battles over the kit's content: phases, update order, winner, music, stage, quitting
// and failures.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "battle/content_message.h"
#include "battle/fight.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "shell/game_screens.h"
#include "shell/random.h"
#include "support/kit_data.h"
#include "support/test_env.h"

using testenv::logLines;

namespace {

// One presented frame, copied in the present hook. The tests check these copies after RunBattle
// returns, when fights.inView is null again and the live state can no longer be read through it.
struct Seen {
  BattlePhase phase;
  int32_t warrior1First;
  int32_t state1, state2;
  int32_t life1, life2;
  // The top-left pixel in the display's own 16-bit format, enough to tell which flat stage picture
  // was shown.
  uint16_t corner;
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

int32_t count(const std::vector<Seen>& seen, BattlePhase p) {
  return int32_t(std::count_if(seen.begin(), seen.end(), [p](const Seen& s) { return s.phase == p; }));
}

}  // namespace

class BattleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
    openDisplay();
    ASSERT_TRUE(DIInit());
    ASSERT_EQ(ReadRoster(), 1);
    WriteDefaultKeys();
    SeedGameRandom(7);
    backend.onPresent = [this](const platform::Frame& f) {
      // A fight that cannot start shows only what failed, with no fight in view.
      if (fights.inView == nullptr) {
        refusal.push_back(ShownContentMessage());
        int32_t ink = 0;
        for (int32_t y = 0; y < f.height; ++y)
          for (int32_t x = 0; x < f.width; ++x) ink += f.at(x, y) != 0;
        refusalInk = std::max(refusalInk, ink);
        return;
      }
      BattleState& v = *fights.inView;
      const WarriorStatus& s1 = v.warriors[0].status;
      const WarriorStatus& s2 = v.warriors[1].status;
      seen.push_back({v.phase, v.warrior1_first, s1.state, s2.state, s1.life, s2.life, f.at(0, 0)});
      if (onFrame) onFrame(v);
    };
  }
  // Ends the fight on its first frame with the given lives (0 knocks a fighter out).
  void endFightWith(int32_t life1, int32_t life2) {
    onFrame = [life1, life2](BattleState& v) {
      if (v.phase != BattlePhase::Fight) return;
      for (auto [w, life] : {std::pair{&v.warriors[0], life1}, {&v.warriors[1], life2}}) {
        w->status.life = life;
        if (life == 0) w->status.alive = 0;
      }
    };
  }
  std::vector<std::vector<std::string>> refusal;  // the message of each frame without a fight
  int32_t refusalInk = 0;  // the most lit pixels of those frames
  bool journalHas(const std::string& entry) const {
    const auto& j = backend.journal();
    return std::find(j.begin(), j.end(), entry) != j.end();
  }

  std::vector<Seen> seen;
  std::function<void(BattleState&)> onFrame;
};

// Two computer fighters from the entrance to the winner, with the battle's music.
TEST_F(BattleTest, ComputerFightRunsItsFourPhasesInOrder) {
  ASSERT_TRUE(DMInit());
  int32_t result = RunBattle(2, 5, 0, fights);

  ASSERT_FALSE(seen.empty());
  std::vector<BattlePhase> order;
  // Runs of the same phase collapse to one entry, so a phase that came back later would appear
  // twice and fail the comparison.
  for (const Seen& s : seen)
    if (order.empty() || order.back() != s.phase) order.push_back(s.phase);
  EXPECT_EQ(order, (std::vector<BattlePhase>{BattlePhase::Entrance, BattlePhase::GetReady,
                                             BattlePhase::Fight, BattlePhase::Wins}));
  EXPECT_EQ(count(seen, BattlePhase::GetReady), kGetReadyFrames);
  EXPECT_EQ(count(seen, BattlePhase::Wins), kWinsFrames);
  EXPECT_GT(count(seen, BattlePhase::Fight), 100);

  const Seen& last = seen.back();
  // The winner is worked out from the last recorded lives: 0 against 120 gives 2, 90 against 0
  // gives 1, equal lives give 0.
  EXPECT_EQ(result, last.life1 > last.life2 ? 1 : last.life2 > last.life1 ? 2 : 0);
  EXPECT_NE(result, 0) << "a knock-out leaves the lives apart";
  EXPECT_TRUE(logLines().empty()) << testenv::logText();

  // The second fighter's music, stopped and released at the end.
  const auto& j = backend.journal();
  // rfind with position 0 can match only at the start, so this is a prefix test and finds the
  // first load in the journal.
  auto load = std::find_if(j.begin(), j.end(), [](const std::string& e) { return e.rfind("music load ", 0) == 0; });
  ASSERT_NE(load, j.end());
  static IdRecord second;
  ASSERT_TRUE(Get_Id(second, roster.entries[5].idPath));
  std::string bgm = second.bgm;
  // The id file writes its paths with backslashes while the journal has forward slashes, so they
  // are converted before comparing.
  std::replace(bgm.begin(), bgm.end(), '\\', '/');
  EXPECT_EQ(*load, "music load " + bgm);
  EXPECT_TRUE(journalHas("music stop"));
  EXPECT_EQ(fights.inView, nullptr) << "no fight is shown after the end";
}

// A fighter being hit is updated first, warrior 2 when both are; otherwise the order holds.
TEST_F(BattleTest, FighterBeingHitIsUpdatedFirst) {
  RunBattle(1, 6, 0, fights);
  ASSERT_GT(seen.size(), 2u);
  // With nobody hit yet warrior 2 goes first, so warrior1_first starts at 0.
  int32_t expected = 0;
  bool sawEach[2] = {false, false};
  for (size_t i = 0; i < seen.size(); ++i) {
    // The states at the end of one frame decide the order of the next. State 4 is being hit; with
    // both at 4 the second test overrides the first and gives 0. With neither, expected keeps its
    // value, so the order carries over.
    if (i > 0) {
      if (seen[i - 1].state1 == 4) expected = 1;
      if (seen[i - 1].state2 == 4) expected = 0;
    }
    ASSERT_EQ(seen[i].warrior1First, expected) << "frame " << i;
    sawEach[expected] = true;
  }
  EXPECT_TRUE(sawEach[0] && sawEach[1]) << "both fighters were hit in a whole fight";
}

TEST_F(BattleTest, EvenEndingGivesNoWinner) {
  struct Case {
    int32_t life1, life2, result;
  } cases[] = {{0, 0, 0}, {0, 120, 2}, {90, 0, 1}};
  for (const Case& c : cases) {
    // The hook appends across battles, so without this the phase counts would include the previous
    // case.
    seen.clear();
    endFightWith(c.life1, c.life2);
    EXPECT_EQ(RunBattle(0, 3, 3, fights), c.result) << c.life1 << " " << c.life2;
    // The first Fight frame is recorded, then the hook sets the lives, and the next frame already
    // belongs to Wins.
    EXPECT_EQ(count(seen, BattlePhase::Fight), 1) << "the fight ends on the knock-out's frame";
    EXPECT_EQ(count(seen, BattlePhase::Wins), kWinsFrames);
  }
}

// The stage is the second fighter's whichever side plays; each stage here is one flat colour.
TEST_F(BattleTest, StageIsAlwaysTheSecondFightersPicture) {
  testenv::copyKitEntry("stages");
  std::vector<uint32_t> colours;
  for (int32_t i = 0; i < roster.count; ++i) {
    static IdRecord id;
    ASSERT_TRUE(Get_Id(id, roster.entries[i].idPath));
    std::string path = id.bmp;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Gives every roster index its own colour that survives the cut to 16 bits: index 1 is
    // 0x200810, shown as 0x2042, and index 4 is 0x502010, shown as 0x5102.
    uint32_t rgb = uint32_t(0x100000 * (i + 1) + 0x0800 * i + 0x10);
    colours.push_back(rgb);
    testenv::writeBinary(path, testenv::makeBmp24(640, 400, std::vector<uint32_t>(640 * 400, rgb)));
  }
  // Keeps the top 5, 6 and 5 bits of red, green and blue, packed as RGB565.
  auto native = [](uint32_t rgb) {
    return uint16_t(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
  };
  // The same pair in both orders: 1 against 4 must show 0x5102 and 4 against 1 must show 0x2042,
  // so a stage tied to one fighter or to the first side fails.
  for (auto [a, b] : {std::pair{1, 4}, {4, 1}}) {
    seen.clear();
    endFightWith(0, 1);
    RunBattle(a, b, 1, fights);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().corner, native(colours[size_t(b)])) << a << " against " << b;
  }
}

TEST_F(BattleTest, MusicFallsBackToTheFirstFighterOrIsNone) {
  ASSERT_TRUE(DMInit());
  testenv::copyKitEntry("chars");
  // Replaces the line that starts with !bgm and copies the others. A file without such a line
  // keeps its music setting.
  auto setBgm = [](int32_t index, const std::string& bgm) {
    std::string path = roster.entries[index].idPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line)) text += (line.rfind("!bgm", 0) == 0 ? "!bgm " + bgm : line) + "\n";
    // Closed first because the same path is written next.
    in.close();
    testenv::writeFile(path, text);
  };
  // Fighter 0 has a track, 1 and 2 have none. So 0 against 1 must fall back to the first fighter's
  // track, and 2 against 1 must load nothing.
  setBgm(0, "music\\battle3.mid");
  setBgm(1, "undefined");
  setBgm(2, "undefined");
  endFightWith(0, 1);
  RunBattle(0, 1, 3, fights);
  EXPECT_TRUE(journalHas("music load music/battle3.mid"));
  // The journal keeps the first battle's entries, so the second check starts where they end.
  size_t before = backend.journal().size();
  seen.clear();
  RunBattle(2, 1, 3, fights);
  for (size_t i = before; i < backend.journal().size(); ++i)
    EXPECT_NE(backend.journal()[i].rfind("music load", 0), 0u) << backend.journal()[i];
}

TEST_F(BattleTest, MusicDisabledMakesNoMusicCalls) {
  // Set before DMInit, which has to fail for music to be disabled. The battle must still run to
  // its winner.
  backend.faults.music = true;
  ASSERT_FALSE(DMInit());
  std::filesystem::remove("VTLerrorlog.txt");
  endFightWith(0, 1);
  EXPECT_EQ(RunBattle(0, 1, 3, fights), 2);
  for (const std::string& e : backend.journal()) EXPECT_NE(e.rfind("music ", 0), 0u) << e;
}

// Escape during the entrance opens the battle menu; a second Escape quits and releases.
TEST_F(BattleTest, QuittingFromTheEntranceReturnsZeroAndStopsTheMusic) {
  ASSERT_TRUE(DMInit());
  // Held from the third frame: Escape held while the files load would cancel the load instead.
  onFrame = [this](BattleState& v) {
    if (v.phase != BattlePhase::Entrance || v.phase_frames != 2) return;
    uint32_t t = backend.tickCount();
    // The gap between the two holds releases the key, so the second hold counts as a new press:
    // the first opens the menu, the second quits.
    backend.holdKey(DIK_ESCAPE, t, t + 100);
    backend.holdKey(DIK_ESCAPE, t + 300, t + 400);
  };
  EXPECT_EQ(RunBattle(3, 2, 1, fights), 0);
  EXPECT_EQ(count(seen, BattlePhase::Entrance), int32_t(seen.size()));
  EXPECT_EQ(count(seen, BattlePhase::GetReady), 0);
  EXPECT_TRUE(journalHas("music stop"));
  EXPECT_TRUE(logLines().empty()) << testenv::logText();
}

// Escape is not looked at while GET READY and WINS run: were it, the battle menu would wait
// for a key until the late quit message and the battle would give that message's code.
TEST_F(BattleTest, PauseCheckIsSkippedDuringGetReadyAndWins) {
  // Code 5 cannot be mistaken for a winner, so a battle stuck in the menu would return 5 instead
  // of the expected 2.
  backend.postQuit(5, backend.tickCount() + 100000);
  onFrame = [this](BattleState& v) {
    if ((v.phase == BattlePhase::GetReady || v.phase == BattlePhase::Wins) && v.phase_frames == 10) {
      uint32_t t = backend.tickCount();
      backend.holdKey(DIK_ESCAPE, t, t + 300);
    }
    if (v.phase == BattlePhase::Fight) {
      v.warriors[0].status.life = 0;
      v.warriors[0].status.alive = 0;
    }
  };
  EXPECT_EQ(RunBattle(0, 1, 3, fights), 2);
  // Exact frame counts show that the key held from frame 10 neither cut the phase short nor
  // stretched it.
  EXPECT_EQ(count(seen, BattlePhase::GetReady), kGetReadyFrames);
  EXPECT_EQ(count(seen, BattlePhase::Wins), kWinsFrames);
}

TEST_F(BattleTest, QuitMessageDuringAFrameGivesItsExitCode) {
  // RunBattle hands back the exit code in place of a winner; 9 lies outside the winner values 0 to
  // 2. The low frame count below shows that the battle stopped soon after the message.
  backend.postQuit(9, backend.tickCount() + 300);
  EXPECT_EQ(RunBattle(0, 1, 0, fights), 9);
  EXPECT_LT(seen.size(), 40u);
}

TEST_F(BattleTest, StartFailuresLogAndGiveZero) {
  // The damage step runs just before the battle, and the line is what the log must then contain.
  // Where damage does nothing, the roster index itself, -1 or 40, causes the failure.
  struct Case {
    const char* name;
    std::function<void()> damage;
    int32_t first, second;
    std::string line;
  } cases[] = {
      {"font", [] { testenv::copyKitEntry("fonts"); std::filesystem::remove("fonts/battlefont.dat"); },
       0, 1, "Unable to get battle font."},
      {"first", [] {}, -1, 1, "warrior1 get_data failed!"},
      {"second", [] {}, 0, 40, "warrior2 get_data failed!"},
      {"face", [] { std::filesystem::remove("face"); }, 0, 1, "face init failed!"},
      {"music", [this] { backend.faults.playMusic = true; ASSERT_TRUE(DMInit()); }, 0, 1,
       "Play Segment Failed."},
  };
  for (const Case& c : cases) {
    // A case may have removed files the next one needs, so the kit data is linked again. Backend
    // faults are not reset here, which is why the music case stands last.
    testenv::linkKitData();
    std::filesystem::remove("VTLerrorlog.txt");
    seen.clear();
    c.damage();
    EXPECT_EQ(RunBattle(c.first, c.second, 0, fights), 0) << c.name;
    EXPECT_TRUE(contains(logLines(), c.line)) << c.name << ": " << testenv::logText();
    // The failure has to come before the first frame is presented.
    EXPECT_TRUE(seen.empty()) << c.name;
  }
}

// A fight refused for a fighter's file or its music shows the file and the reason on the black
// screen for the message's time, then goes back as before; the log keeps its lines and names the
// file. A start that fails on a device shows nothing.
TEST_F(BattleTest, AFightRefusedForAFileShowsTheFileAndWhy) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string shown;  // the message's last line(s), joined
    std::vector<std::string> logTail;
  } cases[] = {
      {"animation damaged",
       [] {
         testenv::copyKitEntry("chars");
         std::filesystem::resize_file("chars/korrin/korrin.ani", 60);
       },
       "chars\\korrin\\korrin.ani ended early",
       {"Warrior::Get_Ani Failed!", "chars\\korrin\\korrin.ani", "warrior1 get_data failed!"}},
      {"sheet missing",
       [] {
         testenv::copyKitEntry("chars");
         std::filesystem::remove("chars/vessa/vessa.dat");
       },
       "chars\\vessa\\vessa.dat is missing",
       {"Warrior Get_Dat Failed!", "chars\\vessa\\vessa.dat", "warrior2 get_data failed!"}},
      {"music damaged",
       [this] {
         testenv::copyKitEntry("music");
         testenv::writeFile("music/battle2.mid", "not a tune");
         ASSERT_TRUE(DMInit());
       },
       "music\\battle2.mid could not be read",
       {"DMInit Returned:", "Create Segment Failed.", "music\\battle2.mid"}},
      {"music device", [this] { backend.faults.playMusic = true; ASSERT_TRUE(DMInit()); }, "",
       {"DMInit Returned:", "Play Segment Failed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::linkKitData();
    std::filesystem::remove("VTLerrorlog.txt");
    seen.clear();
    refusal.clear();
    refusalInk = 0;
    c.damage();
    EXPECT_EQ(RunBattle(0, 1, 0, fights), 0);
    EXPECT_TRUE(seen.empty());
    const std::vector<std::string> log = logLines();
    ASSERT_GE(log.size(), c.logTail.size()) << testenv::logText();
    EXPECT_EQ(std::vector<std::string>(log.end() - std::ptrdiff_t(c.logTail.size()), log.end()),
              c.logTail);
    if (c.shown.empty()) {
      EXPECT_TRUE(refusal.empty());
      continue;
    }
    ASSERT_EQ(refusal.size(), size_t(kContentMessageFrames));
    const std::vector<std::string>& lines = refusal.front();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), kContentMessageTexts[kFightCannotStart]);
    std::string said;
    for (size_t i = 1; i < lines.size(); ++i) said += (i > 1 ? " " : "") + lines[i];
    EXPECT_EQ(said, c.shown);
    EXPECT_EQ(refusal.back(), lines);
    // The letters are drawn: a few hundred lit pixels on the black screen.
    EXPECT_GT(refusalInk, 200);
  }
}

TEST_F(BattleTest, ModeSwitchFailureEndsTheBattle) {
  // Leaves the battle's mode first, so that the battle has to switch. The faults are set only
  // afterwards, or this switch could be affected too.
  ASSERT_TRUE(DDSwitchMode(800, 600, ModeSwitchCaller::Menu));
  backend.faults.failModeWidth = 320;
  backend.faults.displayMode = DDERR_GENERIC;
  EXPECT_EQ(RunBattle(0, 1, 0, fights), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(logLines().empty());
}

// Only the computer's timers start again with a fight: its other choices are the last fight's,
// so the next battle's first movement choice differs from the last one of the previous battle,
// and a replay of that battle starts from them too.
TEST_F(BattleTest, TheNextBattleStartsWithTheComputersChoicesOfTheLast) {
  ComputerChoices ended[2];
  onFrame = [&](BattleState& v) {
    for (int side = 0; side < 2; ++side) ended[side] = KeptChoices(v, side);
  };
  ASSERT_NE(RunBattle(2, 5, 0, fights), 0);
  ASSERT_TRUE(ended[0] != ComputerChoices{} || ended[1] != ComputerChoices{});

  replaySettings = {ReplaySettings::Target::File, "second.vrp"};
  bool first = true;
  int32_t chosen[2] = {-1, -1};
  onFrame = [&](BattleState& v) {
    for (int side = 0; side < 2; ++side) {
      const Warrior& w = v.warriors[side];
      if (first) {
        EXPECT_EQ(KeptChoices(v, side), ended[side]) << "side " << side;
        for (int32_t t : {w.ai_move_timer, w.ai_attack_timer, w.ai_special_timer, w.ai_bka_timer,
                          w.ai_meteo_timer, w.ai_charge_timer})
          EXPECT_EQ(t, 0);
      }
      if (chosen[side] < 0 && w.ai_move_timer == 50) chosen[side] = w.ai_move;
    }
    first = false;
  };
  RunBattle(3, 4, 0, fights);
  replaySettings = {};
  for (int side = 0; side < 2; ++side) {
    ASSERT_GE(chosen[side], 0) << "side " << side << " never chose a movement";
    EXPECT_NE(chosen[side], ended[side].move) << "side " << side;
  }

  onFrame = nullptr;
  Replay replay;
  std::string error;
  ASSERT_TRUE(LoadReplay("second.vrp", replay, error)) << error;
  EXPECT_EQ(replay.header.computer[0], ended[0]);
  EXPECT_EQ(replay.header.computer[1], ended[1]);
  ReplayOutcome out;
  ASSERT_TRUE(RunReplay(replay, {false, false}, fights, out, error)) << error;
  EXPECT_TRUE(out.reproduced) << "differs from frame " << out.firstBad;
}

// The key files say which keys each side plays with; the fight itself is the same whatever they
// hold, so two machines with different key files agree on every checksum.
TEST_F(BattleTest, KeyFilesShapeTheControlsButNeverTheFight) {
  Fight a;
  ASSERT_TRUE(a.Start(2, 5, 9, 3));
  std::filesystem::remove("player1.key");  // the kit's, linked: this folder gets its own
  testenv::writeFile("player1.key", " 12 2D 1F 20 3 2 4 5 6 7");  // Fist and Foot swapped
  Fight b;
  ASSERT_TRUE(b.Start(2, 5, 9, 3));
  EXPECT_EQ(a.controls[0].keys[kBindFist], 0x02);
  EXPECT_EQ(b.controls[0].keys[kBindFist], 0x03);
  EXPECT_EQ(b.controls[0].keys[kBindFoot], 0x02);
  EXPECT_EQ(b.controls[1].joystick_id, 2);
  Random keys = SeededRandom(4);
  for (int32_t f = 0; f < 600; ++f) {
    FrameInput in = {IdleInput(), IdleInput()};
    for (SideInput& s : in.sides) s.keys = uint16_t(keys.next() % 1024);
    FrameEvents ea, eb;
    a.Step(in, ea);
    b.Step(in, eb);
    ASSERT_EQ(BattleChecksum(a.state), BattleChecksum(b.state)) << "frame " << f;
  }
}

// The replay viewer's pause holds the fight's sounds with the fight, and lets them go on when
// the viewer goes on or leaves.
TEST_F(BattleTest, TheReplayViewersPauseHoldsTheSounds) {
  ASSERT_TRUE(DSInit());
  replaySettings = {ReplaySettings::Target::File, "viewed.vrp"};
  RunBattle(2, 5, 0, fights);
  replaySettings = {};
  Replay replay;
  std::string error;
  ASSERT_TRUE(LoadReplay("viewed.vrp", replay, error)) << error;
  constexpr uint8_t kPauseKey = 0x19;  // P
  std::vector<bool> held;
  onFrame = [&](BattleState&) {
    const int32_t n = int32_t(held.size());
    held.push_back(backend.soundsPaused());
    if (n == 200 || n == 300) backend.holdKey(kPauseKey, backend.tickCount(), backend.tickCount() + 20);
    if (n == 400) backend.holdKey(DIK_ESCAPE, backend.tickCount(), backend.tickCount() + 20);
  };
  ReplayOutcome out;
  ASSERT_TRUE(RunReplay(replay, {true, true}, fights, out, error)) << error;
  EXPECT_TRUE(out.left);
  ASSERT_GT(held.size(), 400u);
  EXPECT_FALSE(held[150]);
  EXPECT_TRUE(held[250]) << "paused, the sounds hold";
  EXPECT_FALSE(held[350]) << "going on, they go on";
  EXPECT_FALSE(backend.soundsPaused());

  // Left while paused, they are let go too (once Escape is up, which would stop the loading).
  backend.setClock(backend.tickCount() + 100);
  held.clear();
  onFrame = [&](BattleState&) {
    const int32_t n = int32_t(held.size());
    held.push_back(backend.soundsPaused());
    if (n == 100) backend.holdKey(kPauseKey, backend.tickCount(), backend.tickCount() + 20);
    if (n == 200) backend.holdKey(DIK_ESCAPE, backend.tickCount(), backend.tickCount() + 20);
  };
  ASSERT_TRUE(RunReplay(replay, {true, true}, fights, out, error)) << error;
  ASSERT_GT(held.size(), 150u);
  EXPECT_TRUE(held[150]);
  EXPECT_FALSE(backend.soundsPaused());
}
