// The replay browser over a replays folder of battles the simulator recorded from the kit's
// data, an old replay of the first format, a renamed one and a file that is no replay: the
// list's order and texts, keeping (and pruning), and the screen driven by scripted keys and pad
// readings: the question before deleting, watching a replay to its end.
#include "frontend/replay_browser.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "audio/music.h"
#include "audio/sound.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "replay/replay_record.h"
#include "shell/frame_pacing.h"
#include "sim/sim_run_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDay = 24 * 3600;
constexpr int64_t kFirstDay = 1801476000;  // 2027-02-01 10:00 UTC

Replay readReplay(const fs::path& path) {
  Replay r;
  std::string error;
  const std::string bytes = testenv::readAll(path);
  EXPECT_TRUE(DecodeReplay({bytes.begin(), bytes.end()}, r, error)) << path << ": " << error;
  return r;
}

// The date a replay holds (no part of its battle) set, as if recorded then; and its mode.
void redate(const fs::path& path, int64_t date, ReplayMode mode) {
  Replay r = readReplay(path);
  r.header.date = date;
  r.header.mode = mode;
  const std::vector<uint8_t> bytes = EncodeReplay(r);
  testenv::writeBinary(path.string(), bytes);
}

std::string lengthOf(uint32_t frames) {
  const uint32_t seconds = uint32_t(uint64_t(frames) * 14 / 1000);
  const std::string ss = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
}

}  // namespace

class ReplayBrowserTest : public SimRunTest {
 protected:
  void SetUp() override {
    SimRunTest::SetUp();
    if (IsSkipped()) return;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    fs::create_directory("replays");
    // Taldo and Riven to the end, on the first day; Vessa and Riven left after 900 frames
    // (an exhibition), on the third; Zerath and Korrin to the end on the second, the file
    // renamed by its player.
    full = run({"--record", "replays/20270201-100000-2-4.vrp", "--seed", "5", "--battle", "2",
                "4", "0", "--max-frames", "21000"});
    cut = run({"--record", "replays/20270203-100000-1-4.vrp", "--seed", "6", "--player",
               "jump-kick", "--battle", "1", "4", "1", "--max-frames", "900"});
    renamed = run({"--record", "replays/my best fight.vrp", "--seed", "9", "--battle", "8", "0",
                   "0", "--max-frames", "21000"});
    redate("replays/20270201-100000-2-4.vrp", kFirstDay, ReplayMode::Unknown);
    redate("replays/20270203-100000-1-4.vrp", kFirstDay + 2 * kDay, ReplayMode::Exhibition);
    redate("replays/my best fight.vrp", kFirstDay + kDay, ReplayMode::Demonstration);
    // A replay of the first format (recorded on 2027-01-03) and a file that is no replay.
    fs::copy_file(fs::path(VANTOREL_SOURCE_DIR) / "tests/replay/fixtures/cpu-0-1-seed7.vrp",
                  "replays/20270103-110352-0-1.vrp");
    testenv::writeFile("replays/broken.vrp", "this is not a replay\n");
    fs::last_write_time("replays/broken.vrp", fs::file_time_type::clock::now() -
                                                  std::chrono::hours(24 * 365 * 30));
    platform::installBackend(&backend);
    openQuietDevices();
    ASSERT_EQ(ReadRoster(), 1);
    replayBrowser = {};
    replayBrowser.folder = "replays";
    replayBrowser.watched = [this](const ShelvedReplay& e, const ReplayOutcome& o) {
      watched.push_back({e, o});
      if (leaveAfterWatching) hold(DIK_ESCAPE, elapsed() + 300, elapsed() + 320);
    };
    backend.setClock(t0);
  }
  void TearDown() override {
    replayBrowser = {};
    ::unsetenv("TZ");
    ::tzset();
    SimRunTest::TearDown();
  }
  void hold(uint8_t code, uint32_t from, uint32_t until) {
    backend.holdKey(code, t0 + from, t0 + until);
  }
  void pressInTurn(const std::vector<uint8_t>& keys, uint32_t from, uint32_t gap) {
    for (size_t i = 0; i < keys.size(); ++i)
      hold(keys[i], from + uint32_t(i) * gap, from + uint32_t(i) * gap + 20);
  }
  void pad(uint32_t from, uint32_t x, uint32_t y, uint32_t buttons = 0) {
    platform::JoystickReading r;
    r.x = x;
    r.y = y;
    r.buttons = buttons;
    backend.holdJoystick(0, r, t0 + from, t0 + from + 40);
  }
  uint32_t elapsed() { return backend.tickCount() - t0; }
  // The screen, expected to end on its own within the script.
  void browse() {
    backend.postQuit(0, t0 + 600000);
    EXPECT_TRUE(ReplayBrowser());
    EXPECT_LT(elapsed(), 600000u);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const ShelvedReplay& e : ShelfReplays("replays"))
      out.push_back((e.kept ? "kept/" : "") + fs::path(e.path).filename().string());
    return out;
  }

  static constexpr uint32_t t0 = 1000;
  static constexpr uint32_t kMid = 0x7FFF, kMax = 0xFFFF;
  sim::Outcome full, cut, renamed;
  std::vector<std::pair<ShelvedReplay, ReplayOutcome>> watched;
  bool leaveAfterWatching = true;
};

// Newest first by the date each replay holds, whatever its file is called; the file that is no
// replay listed (by its file's date) with the reason, never left out; each row with the
// fighters' names, the length, the mode and the winner as the battle went.
TEST_F(ReplayBrowserTest, TheListIsNewestFirstWithEachReplaysFightersWinnerAndLength) {
  ASSERT_EQ(full.result, 2) << "the recorded battle's winner changed: pick another seed";
  const std::vector<ShelvedReplay> list = ShelfReplays("replays");
  ASSERT_EQ(names(),
            (std::vector<std::string>{"20270203-100000-1-4.vrp", "my best fight.vrp",
                                      "20270201-100000-2-4.vrp", "20270103-110352-0-1.vrp",
                                      "broken.vrp"}));
  struct Row {
    const char* date;
    const char* fighters;
    std::string length;
    const char* mode;
    std::string end;
  } const rows[] = {
      {"2027-02-03 10:00", "VESSA VS RIVEN", lengthOf(900), "EXHIBITION", "NOT FINISHED"},
      {"2027-02-02 10:00", "ZERATH VS KORRIN", lengthOf(uint32_t(renamed.frames)),
       "DEMONSTRATION", renamed.result == 1 ? "ZERATH WON" : "KORRIN WON"},
      {"2027-02-01 10:00", "TALDO VS RIVEN", lengthOf(uint32_t(full.frames)), "DEMONSTRATION",
       "RIVEN WON"},
      {"2027-01-03 11:03", "KORRIN VS VESSA", lengthOf(list[3].frames), "DEMONSTRATION",
       "WINNER UNKNOWN"},
      {nullptr, "broken.vrp", "", "", "CANNOT BE READ"},
  };
  ASSERT_NE(renamed.result, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].path);
    const ReplayRow row = ReplayRowOf(list[i]);
    if (rows[i].date != nullptr) {
      EXPECT_EQ(row.date, rows[i].date);
    }
    EXPECT_EQ(row.fighters, rows[i].fighters);
    EXPECT_EQ(row.length, rows[i].length);
    EXPECT_EQ(row.mode, rows[i].mode);
    EXPECT_EQ(row.end, rows[i].end);
    EXPECT_EQ(row.kept, "");
    EXPECT_EQ(list[i].readable, i != 4);
  }
  EXPECT_GT(list[2].frames, 900u);
  EXPECT_EQ(list[2].header.life1, full.life1);
  EXPECT_EQ(list[2].header.life2, full.life2);
  EXPECT_NE(list[4].error.find("not a Vantorel replay"), std::string::npos) << list[4].error;
  EXPECT_TRUE(fs::exists("replays/broken.vrp"));

  // Lengths in minutes and seconds, frames of 14 ms rounded down; guessed modes.
  const std::pair<uint32_t, const char*> lengths[] = {
      {0, "0:00"}, {71, "0:00"}, {72, "0:01"}, {4286, "1:00"}, {kReplayMaxFrames, "2333:20"}};
  for (const auto& [frames, text] : lengths) EXPECT_EQ(ReplayLengthText(frames), text) << frames;
  ReplayHeader old;
  const std::pair<int32_t, const char*> guesses[] = {
      {0, "DEMONSTRATION"}, {1, "ONE PLAYER"}, {2, "ONE PLAYER"}, {3, "TWO PLAYERS"}};
  for (const auto& [humans, mode] : guesses) {
    old.humans = humans;
    EXPECT_EQ(ReplayModeName(old), mode) << humans;
  }
  // A fighter against himself is told apart by his side.
  ShelvedReplay mirror = list[2];
  mirror.header.character2 = mirror.header.character1;
  mirror.header.end = ReplayEnd::RightWon;
  EXPECT_EQ(ReplayRowOf(mirror).end, "TALDO (RIGHT) WON");
}

// A kept replay moves into the folder's "kept" folder: pruning the folder to nothing leaves it
// (and the file the player named), the list still shows it (marked), and letting it go moves it
// back.
TEST_F(ReplayBrowserTest, AKeptReplaySurvivesPruningAndIsListedAsKept) {
  const std::string path = "replays/20270201-100000-2-4.vrp";
  std::string error;
  ASSERT_TRUE(SetReplayKept(path, true, error)) << error;
  EXPECT_TRUE(ReplayIsKept("replays/kept/20270201-100000-2-4.vrp"));
  EXPECT_FALSE(ReplayIsKept(path));
  fs::remove("replays/broken.vrp");
  PruneReplays("replays", 0);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"my best fight.vrp", "kept/20270201-100000-2-4.vrp"}));
  EXPECT_EQ(ReplayRowOf(ShelfReplays("replays")[1]).kept, "KEPT");
  // A replay of the same name in the folder is not overwritten by letting the kept one go.
  testenv::writeFile(path, "another\n");
  EXPECT_FALSE(SetReplayKept("replays/kept/20270201-100000-2-4.vrp", false, error));
  EXPECT_NE(error.find("File exists"), std::string::npos) << error;
  EXPECT_EQ(testenv::readAll(path), "another\n");
  fs::remove(path);
  ASSERT_TRUE(SetReplayKept("replays/kept/20270201-100000-2-4.vrp", false, error)) << error;
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(ShelfReplays("replays")[1].kept);
  EXPECT_FALSE(DeleteReplay("replays/kept", error));  // a folder is no replay to delete
}

// Delete asks first: No (the key N), then Escape, keep the replay; Yes removes that one file and
// no other. K keeps the chosen one. Watching the file that is no replay says so and leaves it.
// Escape leaves.
TEST_F(ReplayBrowserTest, DeleteAsksFirstAndRemovesOnlyThatReplayAndKeepMarksOne) {
  const uint8_t kDelete = 0xD3, kN = 0x31, kK = 0x25;
  // Down to the second (the renamed one): Delete, N; Delete, Escape; Delete, Up to YES, Return.
  pressInTurn({DIK_DOWN, kDelete, kN, kDelete, DIK_ESCAPE, kDelete, DIK_UP, DIK_RETURN}, 100,
              100);
  // Now on the third of four (the first format's): K keeps it.
  pressInTurn({DIK_DOWN, kK}, 1000, 100);
  bool askedWhileThere = false;
  frameHook = [&] {
    if (elapsed() > 650 && elapsed() < 700) askedWhileThere = fs::exists("replays/my best fight.vrp");
  };
  // Down to the last, the file that is no replay: WATCH tells it cannot be played and leaves it.
  pressInTurn({DIK_DOWN, DIK_RETURN, DIK_RETURN}, 1300, 100);
  // Then Escape leaves the list.
  hold(DIK_ESCAPE, 1700, 1720);
  browse();
  frameHook = nullptr;
  EXPECT_TRUE(askedWhileThere);
  EXPECT_EQ(names(), (std::vector<std::string>{"20270203-100000-1-4.vrp",
                                               "20270201-100000-2-4.vrp",
                                               "kept/20270103-110352-0-1.vrp", "broken.vrp"}));
  EXPECT_GE(elapsed(), 1700u);
  EXPECT_LT(elapsed(), 1900u);
  // The file that is no replay is in the log with its reason once as listed, and once more for
  // the try to watch it.
  const std::vector<std::string> log = testenv::logLines();
  ASSERT_EQ(log.size(), 2u) << testenv::logText();
  EXPECT_NE(log[0].find("cannot be read: \"replays/broken.vrp\": not a Vantorel replay"),
            std::string::npos)
      << log[0];
  EXPECT_NE(log[1].find("cannot be played: \"replays/broken.vrp\": not a Vantorel"),
            std::string::npos)
      << log[1];
}

// With the first pad: the stick down to the third replay, button 1 for its choices, button 1
// again on WATCH: the viewer plays it to its end, every checksum matching, and comes back to
// the list. There its choices again, down twice to DELETE, button 1: the question, up to YES,
// button 1 deletes it; button 2 leaves.
TEST_F(ReplayBrowserTest, AReplayWatchedFromTheListWithThePadReproduces) {
  leaveAfterWatching = false;
  pad(100, kMid, kMax);
  pad(200, kMid, kMid);
  pad(300, kMid, kMax);
  pad(400, kMid, kMid, 1);
  pad(500, kMid, kMid);
  pad(600, kMid, kMid, 1);
  replayBrowser.watched = [&](const ShelvedReplay& e, const ReplayOutcome& o) {
    watched.push_back({e, o});
    const uint32_t at = elapsed() + 300;
    pad(at, kMid, kMid, 1);
    pad(at + 100, kMid, kMax);
    pad(at + 200, kMid, kMax);
    pad(at + 300, kMid, kMid, 1);
    pad(at + 400, kMid, 0);
    pad(at + 500, kMid, kMid, 1);
    pad(at + 700, kMid, kMid, 2);
  };
  browse();
  ASSERT_EQ(watched.size(), 1u);
  const auto& [entry, outcome] = watched[0];
  EXPECT_EQ(fs::path(entry.path).filename(), "20270201-100000-2-4.vrp");
  EXPECT_TRUE(outcome.reproduced);
  EXPECT_FALSE(outcome.left);
  EXPECT_EQ(outcome.frames, entry.frames);
  EXPECT_EQ(outcome.result, full.result);
  EXPECT_EQ(outcome.life1, full.life1);
  EXPECT_EQ(outcome.life2, full.life2);
  EXPECT_EQ(names(), (std::vector<std::string>{"20270203-100000-1-4.vrp", "my best fight.vrp",
                                               "20270103-110352-0-1.vrp", "broken.vrp"}));
}
