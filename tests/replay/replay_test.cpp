// Replays: the file format and what it refuses, recording and checking kit battles through the
// simulator, content that changed, and the replays folder.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/replay_record.h"
#include "sim/sim_run_fixture.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

Replay sample() {
  Replay r;
  r.header.gameVersion = "test";
  r.header.content = {{"chars/a", 1}, {"stages/b.bmp", 0xFFFFFFFFFFFFFFFFull}};
  r.header.character1 = 2;
  r.header.character2 = 8;
  r.header.humans = 3;
  r.header.random = SeededRandom(77);
  r.header.date = 1765843200;
  FrameInput a = {}, b = {};
  b.sides[1].keys = 0x3FF;
  b.sides[0].joy_direction = 7;
  b.sides[0].joy_buttons = 0x21;
  for (int i = 0; i < 70000; ++i) r.Add(a);  // longer than one run holds
  for (int i = 0; i < 3; ++i) r.Add(b);
  r.Add(a);
  r.checks = {{60, 5}, {70004, 9}};
  return r;
}

bool decode(const fs::path& path, Replay& replay, std::string& error) {
  const std::string bytes = testenv::readAll(path);
  return DecodeReplay({bytes.begin(), bytes.end()}, replay, error);
}

}  // namespace

TEST(ReplayFile, RoundTripsInRuns) {
  const Replay r = sample();
  EXPECT_EQ(r.frames, 70004u);
  ASSERT_EQ(r.runs.size(), 4u);  // 65535 + 4465 of a, 3 of b, 1 of a
  const std::vector<uint8_t> bytes = EncodeReplay(r);
  EXPECT_LT(bytes.size(), 300u);
  Replay back;
  std::string error;
  ASSERT_TRUE(DecodeReplay(bytes, back, error)) << error;
  EXPECT_EQ(EncodeReplay(back), bytes);
  EXPECT_EQ(back.header.content[1].name, "stages/b.bmp");
  EXPECT_EQ(back.header.humans, 3);
  Random before = r.header.random, after = back.header.random;
  EXPECT_EQ(after.next(), before.next());
  const std::vector<FrameInput> inputs = back.Inputs();
  ASSERT_EQ(inputs.size(), 70004u);
  EXPECT_EQ(inputs[70001].sides[1].keys, 0x3FF);
  EXPECT_EQ(inputs[70001].sides[0].joy_buttons, 0x21);
  EXPECT_EQ(inputs[70003].sides[1].keys, 0);
}

// A replay is outside input: every cut, a trailing byte and hostile fields are refused with a
// reason, and nothing is allocated for counts the bytes cannot hold.
TEST(ReplayFile, RefusesDamagedFiles) {
  const std::vector<uint8_t> good = EncodeReplay(sample());
  for (size_t n = 0; n < good.size(); ++n) {
    Replay r;
    std::string error;
    EXPECT_FALSE(DecodeReplay({good.begin(), good.begin() + std::ptrdiff_t(n)}, r, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
    EXPECT_EQ(r.frames, 0u);
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // Offsets from the end: checks (2 x 8 bytes, after their count), runs before them.
  const size_t checks = good.size() - 16 - 4;
  const size_t runCount = checks - 4 * 10 - 4;
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"trailing byte", longer},
      {"not a replay", with(0, {'X'})},
      {"other version", with(8, {9})},
      {"huge run count", with(runCount, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"frames not adding up", with(runCount - 4, {1, 0, 0, 0})},
      {"huge check count", with(checks, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"checks out of order", with(checks + 4, {0x74, 0x11, 1, 0})},
  };
  for (const Case& c : cases) {
    Replay r;
    std::string error;
    EXPECT_FALSE(DecodeReplay(c.bytes, r, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(ReplayFile, NamesTheContentThatDiffers) {
  const std::vector<ContentGroup> then = {{"chars/a", 1}, {"chars/b", 2}, {"effects", 3}};
  EXPECT_TRUE(ContentDifferences(then, then).empty());
  EXPECT_EQ(ContentDifferences(then, {{"chars/a", 1}, {"chars/b", 5}, {"face", 4}}),
            (std::vector<std::string>{"chars/b changed", "effects missing", "face added"}));
}

using ReplayRunTest = SimRunTest;

// Seeded battles recorded by the simulator run again to the same checksums, with the computer
// on both sides and with scripted players.
TEST_F(ReplayRunTest, RecordedBattlesReproduce) {
  struct Case {
    std::vector<std::string> battle;
  } cases[] = {
      {{"--seed", "5", "--battle", "2", "4", "0"}},
      {{"--seed", "9", "--battle", "8", "0", "0"}},
      {{"--seed", "6", "--player", "jump-kick", "--battle", "1", "4", "1"}},
      {{"--seed", "3", "--player", "walk-punch", "--battle", "6", "0", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--record", "r.vrp", "--max-frames", "21000"};
    args.insert(args.end(), c.battle.begin(), c.battle.end());
    SCOPED_TRACE(c.battle[1] + " " + c.battle.back());
    const sim::Outcome fought = run(args);
    ASSERT_FALSE(fought.stopped);
    Replay replay;
    std::string error;
    std::ifstream in("r.vrp", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(DecodeReplay(bytes, replay, error)) << error;
    EXPECT_LT(bytes.size(), 16u * 1024u) << "a battle is a few kilobytes";
    EXPECT_GE(replay.checks.size(), replay.frames / kReplayCheckEvery);
    EXPECT_EQ(replay.checks.back().frame, replay.frames);
    EXPECT_FALSE(replay.header.content.empty());
    const sim::Outcome again = run({"--replay", "r.vrp"});
    EXPECT_EQ(again.status, 0) << again.summary;
    EXPECT_EQ(again.result, fought.result);
    EXPECT_EQ(uint32_t(again.frames), replay.frames);
    EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
  }
}

// Replays recorded by an earlier build of the game (tests/replay/fixtures, made by the
// simulator from the kit's data) still reproduce, every stored checksum equal; and the same
// battles recorded by this build store the same input and the same checksums. A change of what
// the battle state holds or how it is summed shows up here first.
TEST_F(ReplayRunTest, ReplaysRecordedByAnEarlierBuildStillReproduce) {
  struct Case {
    const char* file;
    std::vector<std::string> battle;  // how it was recorded
  } cases[] = {
      {"cpu-0-1-seed7.vrp", {"--seed", "7", "--battle", "0", "1", "0"}},
      {"guard-punch-2-3-seed3.vrp",
       {"--seed", "3", "--battle", "2", "3", "1", "--player", "guard-punch"}},
  };
  const fs::path fixtures = fs::path(VANTOREL_SOURCE_DIR) / "tests" / "replay" / "fixtures";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Replay then;
    std::string error;
    ASSERT_TRUE(decode(fixtures / c.file, then, error)) << error;
    const sim::Outcome again = run({"--replay", (fixtures / c.file).string()});
    EXPECT_EQ(again.status, 0) << again.summary;
    EXPECT_EQ(uint32_t(again.frames), then.frames);
    EXPECT_NE(again.summary.find("reproduced: " + std::to_string(then.frames) + " frames, " +
                                 std::to_string(then.checks.size()) + " checksums"),
              std::string::npos)
        << again.summary;

    std::vector<std::string> args = {"--record", "now.vrp"};
    args.insert(args.end(), c.battle.begin(), c.battle.end());
    ASSERT_FALSE(run(args).stopped);
    Replay now;
    ASSERT_TRUE(decode("now.vrp", now, error)) << error;
    ASSERT_EQ(now.frames, then.frames);
    const std::vector<FrameInput> inNow = now.Inputs(), inThen = then.Inputs();
    for (size_t f = 0; f < inNow.size(); ++f)
      ASSERT_EQ(std::memcmp(&inNow[f], &inThen[f], sizeof(FrameInput)), 0) << "frame " << f;
    ASSERT_EQ(now.checks.size(), then.checks.size());
    for (size_t i = 0; i < now.checks.size(); ++i) {
      EXPECT_EQ(now.checks[i].frame, then.checks[i].frame) << i;
      EXPECT_EQ(now.checks[i].crc, then.checks[i].crc) << "frame " << then.checks[i].frame;
    }
  }
  EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
}

// A replay of content that changed since is refused, naming what changed; a replay whose input
// was tampered with runs and reports the first frame that went another way.
TEST_F(ReplayRunTest, ChangedContentIsRefusedAndTamperedInputCaught) {
  ASSERT_EQ(
      run({"--record", "r.vrp", "--seed", "4", "--player", "walk-punch", "--battle", "2", "5", "1"})
          .stopped,
      false);
  std::ifstream in("r.vrp", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  Replay replay;
  std::string error;
  ASSERT_TRUE(DecodeReplay(bytes, replay, error)) << error;
  // Player one holds back through the middle of the fight instead.
  for (size_t i = replay.runs.size() / 3; i < replay.runs.size() / 2; ++i)
    replay.runs[i].input.sides[0].keys = 1u << 2;
  std::ofstream("tampered.vrp", std::ios::binary)
      .write(reinterpret_cast<const char*>(EncodeReplay(replay).data()),
             std::streamsize(EncodeReplay(replay).size()));
  const sim::Outcome tampered = run({"--replay", "tampered.vrp"});
  EXPECT_EQ(tampered.status, sim::kStatusReplayDiffers);
  EXPECT_NE(tampered.summary.find("differs from frame"), std::string::npos) << tampered.summary;

  // Taldo's animation file gains a line: his folder is his own copy now.
  fs::remove("chars");
  fs::create_directory("chars");
  for (const auto& e : fs::directory_iterator(fs::path(testenv::kitDataDir()) / "chars"))
    if (e.path().filename() != "taldo")
      fs::create_directory_symlink(e.path(), fs::path("chars") / e.path().filename());
  fs::copy(fs::path(testenv::kitDataDir()) / "chars" / "taldo", "chars/taldo",
           fs::copy_options::recursive);
  std::ofstream("chars/taldo/taldo.ani", std::ios::app) << "\n";
  const sim::Outcome refused = run({"--replay", "r.vrp"});
  EXPECT_EQ(refused.status, sim::kStatusReplayRefused);
  EXPECT_NE(refused.summary.find("chars/taldo changed"), std::string::npos) << refused.summary;
  EXPECT_EQ(refused.summary.find("fenna"), std::string::npos) << refused.summary;
}

// The replays folder: beside the game when it can be written there, otherwise in the user's
// data folder; it keeps the newest replays.
TEST_F(GameTest, ReplaysFolderAndPruning) {
  EXPECT_EQ(ReplayFolder(), "replays");
  fs::remove_all("replays");
  std::ofstream("replays") << "a file in the way";
  const fs::path data = fs::current_path() / "data-home";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(ReplayFolder(), (data / "vantorel" / "replays").string());
  ::unsetenv("XDG_DATA_HOME");
  fs::remove("replays");
  fs::create_directory("replays");
  for (const char* name : {"20261201-100000-0-1.vrp", "20261203-090000-2-2.vrp",
                           "20261202-120000-3-4.vrp", "notes.txt"})
    std::ofstream(fs::path("replays") / name) << "x";
  PruneReplays("replays", 2);
  EXPECT_FALSE(fs::exists("replays/20261201-100000-0-1.vrp"));
  EXPECT_TRUE(fs::exists("replays/20261202-120000-3-4.vrp"));
  EXPECT_TRUE(fs::exists("replays/20261203-090000-2-2.vrp"));
  EXPECT_TRUE(fs::exists("replays/notes.txt"));
}
