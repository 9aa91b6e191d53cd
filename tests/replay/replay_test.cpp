// Replays: the file format and what it refuses, recording and checking kit battles through the
// simulator, content that changed (and the player's own files, which are not content), replays
// of the first format, and the replays folder.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/key_files.h"
#include "platform/paths.h"
#include "replay/replay_file.h"
#include "replay/replay_record.h"
#include "sim/sim_run_fixture.h"
#include "support/kit_data.h"
#include "support/tap_script.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

Replay sample() {
  Replay r;
  r.header.gameVersion = "test";
  r.header.manifest = {
      {"chars/a/a.ani", 1}, {"chars/a/a.wav", 2}, {"stages/b.bmp", 0xFFFFFFFFFFFFFFFFull}};
  r.header.computer[0] = {9, 3, 7, 1, 1, 1, 1, 1};
  r.header.computer[1] = {2, 0, 5, 0, 1, 0, 1, 0};
  r.header.character1 = 2;
  r.header.character2 = 8;
  r.header.humans = 3;
  r.header.random = SeededRandom(77);
  r.header.date = 1765843200;
  r.header.mode = ReplayMode::Tournament;
  r.header.end = ReplayEnd::RightWon;
  r.header.life1 = -3;  // a fighter's life may end below zero
  r.header.life2 = 250;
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
  EXPECT_LT(bytes.size(), 320u);
  Replay back;
  std::string error;
  ASSERT_TRUE(DecodeReplay(bytes, back, error)) << error;
  EXPECT_EQ(EncodeReplay(back), bytes);
  EXPECT_EQ(back.header.version, kReplayVersion);
  EXPECT_EQ(back.header.manifest, r.header.manifest);
  EXPECT_EQ(back.header.computer[0], r.header.computer[0]);
  EXPECT_EQ(back.header.computer[1], r.header.computer[1]);
  EXPECT_EQ(back.header.humans, 3);
  EXPECT_EQ(back.header.mode, ReplayMode::Tournament);
  EXPECT_EQ(back.header.end, ReplayEnd::RightWon);
  EXPECT_EQ(back.header.life1, -3);
  EXPECT_EQ(back.header.life2, 250);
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
  // Offsets from the start: the computer's choices after the generator and date, then the files.
  const size_t computer = 8 + 2 + 1 + 4 + 3 + sizeof(Random::table) + 4 + 4 + 8;
  const size_t files = computer + 16;
  const size_t secondEntry = files + 2 + (1 + 1 + 13 + 8);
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
      {"a move the computer never makes", with(computer, {10})},
      {"a facing that is neither", with(computer + 15, {2})},
      {"huge file count", with(files, {0xFF, 0xFF})},
      {"more files than bytes", with(files, {0xFF, 0x0F})},
      {"files out of order", with(secondEntry + 2, {'a'})},
      {"sharing more than the path before", with(secondEntry, {14})},
      {"sharing less than it could", with(secondEntry, {0, 13, 'c', 'h'})},
      {"a mode no battle has", with(runCount - 4 - 10, {kLastReplayMode + 1})},
      {"an end no battle has", with(runCount - 4 - 9, {kLastReplayEnd + 1})},
      {"huge run count", with(runCount, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"frames not adding up", with(runCount - 4, {1, 0, 0, 0})},
      {"huge check count", with(checks, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"checks out of order", with(checks + 4, {0x74, 0x11, 1, 0})},
      // Nothing would show that a playback went as the battle did.
      {"no checksums", [] {
         Replay r = sample();
         r.checks.clear();
         return EncodeReplay(r);
       }()},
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
  const ContentManifest recorded = {
      {"chars/a/a.ani", 1}, {"chars/a/a.wav", 2}, {"effects/effects.mov", 3}};
  EXPECT_TRUE(ManifestDifferences(recorded, recorded).empty());
  EXPECT_EQ(ManifestDifferences(
                recorded, {{"chars/a/a.ani", 1}, {"chars/a/b.wav", 2}, {"effects/effects.mov", 4}}),
            (std::vector<std::string>{"chars/a/a.wav missing", "chars/a/b.wav added",
                                      "effects/effects.mov differs"}));
}

// The manifest holds the content the fight read, each file's bytes hashed, and never the
// player's own files: keys, pads, settings, options and training choices may change freely. A
// file changed since it was hashed is hashed again.
TEST_F(GameTest, FightManifestLeavesOutThePlayersFiles) {
  const char* const content[] = {"chars/a/a.ani", "stages/b.bmp", "effects/effects.mov"};
  const char* const players[] = {"player1.key",  "player2.key", "pad1.cfg",    "pad2.cfg",
                                 "settings.cfg", "options.cfg", "training.cfg"};
  for (const char* path : content) testenv::writeFile(path, std::string(path) + "\n");
  for (const char* path : players) testenv::writeFile(path, "1 2 3\n");
  auto readEverything = [&] {
    const uint64_t since = platform::openedFileCount();
    int32_t codes[kKeyBindings] = {};
    ReadKeyCodes(kPlayerKeyFiles[0], codes, kKeyBindings);
    for (const char* path : players) std::fclose(platform::openFile(path, "r"));
    for (const char* path : content) std::fclose(platform::openFile(path, "rb"));
    return FightManifest(since);
  };
  // Sparks' and gauges' files other tests of this run read elsewhere are not here to hash.
  const ContentManifest before = readEverything();
  ASSERT_EQ(before.size(), 3u);
  for (size_t i = 0; i < before.size(); ++i) {
    uint64_t hash = 0;
    ASSERT_TRUE(FileHash(before[i].path, hash)) << before[i].path;
    EXPECT_EQ(before[i].hash, hash);
  }
  EXPECT_EQ(before[0].path, "chars/a/a.ani");
  EXPECT_NE(before[0].hash, before[1].hash);

  for (const char* path : players) testenv::writeFile(path, "other keys and settings\n");
  EXPECT_EQ(readEverything(), before);

  testenv::writeFile("effects/effects.mov", "0 0 1 2 3 1 -1 2\n");
  const std::vector<std::string> changed = ManifestDifferences(before, readEverything());
  EXPECT_EQ(changed, (std::vector<std::string>{"effects/effects.mov differs"}));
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
    EXPECT_EQ(replay.header.version, kReplayVersion);
    EXPECT_FALSE(replay.header.manifest.empty());
    for (const ManifestFile& f : replay.header.manifest) EXPECT_FALSE(IsPlayerFile(f.path));
    const sim::Outcome again = run({"--replay", "r.vrp"});
    EXPECT_EQ(again.status, 0) << again.summary;
    EXPECT_EQ(again.result, fought.result);
    EXPECT_EQ(uint32_t(again.frames), replay.frames);
    // The lives it ended with, though no frame was shown.
    EXPECT_EQ(again.life1, fought.life1);
    EXPECT_EQ(again.life2, fought.life2);
    EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
  }
}

// Replays recorded by an earlier build of the game (tests/replay/fixtures, made by the
// simulator from the kit's data, in the first format, whose state still held the key bindings)
// still reproduce, every stored checksum equal; and the same battles recorded by this build
// store the same input. A change of what the battle state holds or how it is summed shows up
// here first.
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
    for (size_t i = 0; i < now.checks.size(); ++i)
      EXPECT_EQ(now.checks[i].frame, then.checks[i].frame) << i;
  }
  EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
}

namespace {

// The player rebinds keys and pads: files every battle reads, which shape no battle. Written as
// the test's own files, never through a link into the kit's data.
void rebind(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [path, text] : files) {
    fs::remove(path);
    testenv::writeFile(path, text);
  }
}
const std::vector<std::pair<std::string, std::string>> kOtherKeys = {
    {"player1.key", " 2D 12 20 1F 7 6 5 4 3 2"}, {"pad1.cfg", "0 1 2 3 4 5\n"}};
const std::vector<std::pair<std::string, std::string>> kDefaults = {
    {"player1.key", kDefaultKeys[0]}, {"player2.key", kDefaultKeys[1]}};

// One row of the sparks' rows changed, in the test's own copy of effects/.
void changeOneSparkRow() {
  testenv::copyKitEntry("effects");
  std::string rows = testenv::readAll("effects/effects.mov");
  ASSERT_EQ(rows.rfind("0 0 1 2 3 1 -1", 0), 0u) << rows.substr(0, 40);
  rows.replace(0, 14, "0 0 1 2 3 2 -1");
  testenv::writeFile("effects/effects.mov", rows);
}

}  // namespace

// A replay is not refused for the player's keys and pads; a replay of content that changed
// since is refused, naming the files; a replay whose input was tampered with runs and reports
// the first frame that went another way.
TEST_F(ReplayRunTest, ChangedContentIsRefusedAndTamperedInputCaught) {
  ASSERT_EQ(
      run({"--record", "r.vrp", "--seed", "4", "--player", "walk-punch", "--battle", "2", "5", "1"})
          .stopped,
      false);
  // Other keys and pads are not other content, and shape nothing in the fight.
  rebind(kOtherKeys);
  const sim::Outcome rebound = run({"--replay", "r.vrp"});
  EXPECT_EQ(rebound.status, 0) << rebound.summary;
  rebind(kDefaults);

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

  changeOneSparkRow();
  const sim::Outcome otherSparks = run({"--replay", "r.vrp"});
  EXPECT_EQ(otherSparks.status, sim::kStatusReplayRefused);
  EXPECT_NE(otherSparks.summary.find("made from other content: effects/effects.mov differs"),
            std::string::npos)
      << otherSparks.summary;
  EXPECT_EQ(otherSparks.summary.find("spark"), std::string::npos) << otherSparks.summary;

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
  EXPECT_NE(refused.summary.find("chars/taldo/taldo.ani differs"), std::string::npos)
      << refused.summary;
  EXPECT_NE(refused.summary.find("effects/effects.mov differs"), std::string::npos)
      << refused.summary;
  EXPECT_EQ(refused.summary.find("fenna"), std::string::npos) << refused.summary;
}

// Replays of the first format, kept by groups of files, still play and reproduce: their groups
// are compared with groups made the same way from what the battle reads now, the player's own
// files left out; other sparks are refused, naming the group.
TEST_F(ReplayRunTest, FirstFormatReplaysStillPlay) {
  const fs::path fixtures = fs::path(VANTOREL_SOURCE_DIR) / "tests" / "replay" / "fixtures";
  const std::string names[] = {"cpu-0-1-seed7.vrp", "guard-punch-2-3-seed3.vrp"};
  rebind(kDefaults);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string text = testenv::readAll(fixtures / name);
    Replay replay;
    std::string error;
    ASSERT_TRUE(DecodeReplay({text.begin(), text.end()}, replay, error)) << error;
    EXPECT_EQ(replay.header.version, 1);
    EXPECT_FALSE(replay.header.groups.empty());
    EXPECT_EQ(replay.header.computer[0], ComputerChoices{});
    EXPECT_EQ(replay.header.computer[1], ComputerChoices{});
    const sim::Outcome played = run({"--replay", (fixtures / name).string()});
    EXPECT_EQ(played.status, 0) << played.summary;
    EXPECT_EQ(uint32_t(played.frames), replay.frames);
  }
  // Their groups include the key files, which are no longer compared; and the bindings their
  // states held are left out of the checksums, so they reproduce whatever the keys are now.
  rebind(kOtherKeys);
  for (const std::string& name : names) {
    const sim::Outcome played = run({"--replay", (fixtures / name).string()});
    EXPECT_EQ(played.status, 0) << name << ": " << played.summary;
  }
  changeOneSparkRow();
  const sim::Outcome refused = run({"--replay", (fixtures / names[0]).string()});
  EXPECT_EQ(refused.status, sim::kStatusReplayRefused);
  EXPECT_NE(refused.summary.find("made from other content: effects changed"), std::string::npos)
      << refused.summary;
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
  const std::vector<uint8_t> replay = EncodeReplay(sample());
  // Names of an earlier version: the game's own, the oldest first.
  for (const char* name : {"20261201-100000-0-1.vrp", "20261203-090000-2-2.vrp",
                           "20261202-120000-3-4.vrp"})
    testenv::writeBinary((fs::path("replays") / name).string(), replay);
  std::ofstream("replays/notes.txt") << "x";
  fs::last_write_time("replays/20261201-100000-0-1.vrp",
                      fs::last_write_time("replays/20261202-120000-3-4.vrp") - std::chrono::hours(30));
  PruneReplays("replays", 2);
  EXPECT_FALSE(fs::exists("replays/20261201-100000-0-1.vrp"));
  EXPECT_TRUE(fs::exists("replays/20261202-120000-3-4.vrp"));
  EXPECT_TRUE(fs::exists("replays/20261203-090000-2-2.vrp"));
  EXPECT_TRUE(fs::exists("replays/notes.txt"));
}

// The player fights, then rebinds player one's Fist and Foot on the options screen, as they
// would: title screen, menu, Options, Set Left Keys, ten keys, Escape. The replay of the fight
// still plays to every one of its checksums.
TEST_F(ReplayRunTest, AReplayPlaysAfterThePlayerRebindsKeysOnTheOptionsScreen) {
  const sim::Outcome fought = run(
      {"--record", "r.vrp", "--seed", "6", "--player", "walk-punch", "--battle", "2", "5", "1"});
  ASSERT_TRUE(fought.status == 1 || fought.status == 2) << fought.status;
  fs::remove("player1.key");  // the kit's, linked: the player's own from here on
  testenv::writeFile("player1.key", kDefaultKeys[0]);
  testenv::MenuPresses script;
  script.press("RETURN");  // the title screen's menu
  script.press("UP");      // from Tournament round to Options
  script.press("RETURN");  // the options screen
  script.press("RETURN");  // Set Left Keys
  for (const char* key : {"E", "X", "S", "D", "2", "1", "3", "4", "5", "6"}) script.press(key);
  script.press("ESCAPE");
  testenv::writeFile("rebind.txt", script.text);
  run({"--keys", "rebind.txt", "--max-frames", std::to_string(script.at / 14 + 200), "--program"});
  ASSERT_EQ(testenv::readAll("player1.key"), " 12 2D 1F 20 3 2 4 5 6 7");

  Replay recorded;
  std::string error;
  const std::string bytes = testenv::readAll("r.vrp");
  ASSERT_TRUE(DecodeReplay({bytes.begin(), bytes.end()}, recorded, error)) << error;
  const sim::Outcome again = run({"--replay", "r.vrp"});
  EXPECT_EQ(again.status, 0) << again.summary;
  EXPECT_NE(again.summary.find(std::to_string(recorded.checks.size()) + " checksums"),
            std::string::npos)
      << again.summary;
}
