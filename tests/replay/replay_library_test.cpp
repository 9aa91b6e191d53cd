// The replays folder as the game keeps it: numbered names, pruning that goes by them and leaves
// what the game did not name, cannot read or was told to keep, two copies of the game writing
// at once, and what a browser of replays lists, keeps and deletes.
#include "replay/replay_library.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "replay/replay_file.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> aReplay(int32_t frames = 3) {
  Replay r;
  r.header.gameVersion = "test";
  for (int32_t i = 0; i < frames; ++i) r.Add(FrameInput{});
  r.checks = {{uint32_t(frames), 1}};
  return EncodeReplay(r);
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    out.insert(e.path().filename().string());
  return out;
}

// A new replay in folder, dated t; its name.
std::string record(const std::string& folder, int64_t t, int32_t c1 = 0, int32_t c2 = 1) {
  std::string path, error;
  EXPECT_TRUE(WriteNewReplay(folder, t, c1, c2, aReplay(), path, error)) << error;
  return fs::path(path).filename().string();
}

constexpr int64_t k2026 = 1765843200;  // 2025-12-16
constexpr int64_t k2001 = 978307200;   // a clock 25 years behind

}  // namespace

TEST(ReplayNames, TheGamesOwnNamesAndTheirOrder) {
  struct Case {
    const char* name;
    int64_t order;
  } cases[] = {
      {"000042-20261216-010912-0-4.vrp", 42},
      {"1234567-20261216-010912-8-8.vrp", 1234567},
      {"20261216-010912-0-4.vrp", 0},    // an earlier version's
      {"20261216-010912-0-4-3.vrp", 0},  // ... the third in its second
      {"000-keep-this-one.vrp", -1},
      {"00042-20261216-010912-0-4.vrp", -1},  // too few digits to be ours
      {"000042-20261216-010912-0-4.vrp.bak", -1},
      {"000042-20261216-010912-0-4 (copy).vrp", -1},
      {"my-best-fight.vrp", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplayNameOrder(c.name), c.order) << c.name;
}

class ReplayLibraryTest : public GameTest {};

// The folder keeps the replays it wrote last, whatever the clock said: a clock far behind
// deletes nothing new. Files the player renamed, files it cannot read and the kept folder are
// left as they are and do not count.
TEST_F(ReplayLibraryTest, PruningGoesByWriteOrderAndLeavesWhatIsNotItsOwn) {
  fs::create_directories("replays/kept");
  record("replays", k2026);
  record("replays", k2026 + 60);
  testenv::writeBinary("replays/000-keep-this-one.vrp", aReplay());
  testenv::writeBinary("replays/20251101-100000-0-1.vrp", aReplay());  // an earlier version's
  testenv::writeBinary("replays/000900-20270101-000000-0-1.vrp", {'V', 'T', 'L'});  // cut short
  testenv::writeBinary("replays/kept/000001-20200101-000000-0-1.vrp", aReplay());
  // Three fights on a machine whose clock went back.
  const std::string third = record("replays", k2001);
  const std::string fourth = record("replays", k2001 + 1);
  const std::string fifth = record("replays", k2001 + 2);
  EXPECT_GT(ReplayNameOrder(third), ReplayNameOrder("000900-20270101-000000-0-1.vrp"))
      << "numbered after every name in the folder, readable or not";
  PruneReplays("replays", 3);
  EXPECT_EQ(namesIn("replays"),
            (std::set<std::string>{third, fourth, fifth, "000-keep-this-one.vrp",
                                   "000900-20270101-000000-0-1.vrp", "kept"}));
  EXPECT_EQ(namesIn("replays/kept"), (std::set<std::string>{"000001-20200101-000000-0-1.vrp"}));
  PruneReplays("replays", 0);
  EXPECT_EQ(namesIn("replays"), (std::set<std::string>{"000-keep-this-one.vrp",
                                                       "000900-20270101-000000-0-1.vrp", "kept"}));
}

// Two copies of the game recording into one folder at the same time: every replay of both is
// there, whole, under a name of its own.
TEST_F(ReplayLibraryTest, TwoGamesInOneFolderNeverTakeOneName) {
  fs::create_directory("replays");
  constexpr int kGames = 4, kEach = 25;
  std::vector<pid_t> games;
  for (int g = 0; g < kGames; ++g) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kEach; ++i) {
        std::string path, error;
        // One second and one pair of fighters for all: the names differ by their numbers alone.
        ok = WriteNewReplay("replays", k2026, 0, 1, aReplay(10 + g), path, error) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    games.push_back(child);
  }
  for (const pid_t game : games) {
    int status = -1;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<int64_t> orders;
  int perGame[kGames] = {};
  for (const ReplayEntry& e : ListReplays("replays")) {
    ASSERT_TRUE(e.readable) << e.path;
    orders.insert(e.order);
    Replay r;
    std::string error;
    const std::string bytes = testenv::readAll(e.path);
    ASSERT_TRUE(DecodeReplay({bytes.begin(), bytes.end()}, r, error)) << error;
    ++perGame[r.frames - 10];
  }
  EXPECT_EQ(orders.size(), size_t(kGames * kEach));
  EXPECT_EQ(*orders.begin(), 1);
  EXPECT_EQ(*orders.rbegin(), kGames * kEach);
  for (int g = 0; g < kGames; ++g) EXPECT_EQ(perGame[g], kEach) << g;
}

// What a replay browser does: the list, newest first, with what is kept and what cannot be
// read; a kept replay outlives pruning, under any name the player gives it; unkept, it is the
// folder's again; deleting takes replays only.
TEST_F(ReplayLibraryTest, ABrowserListsKeepsUnkeepsAndDeletes) {
  fs::create_directory("replays");
  const std::string old = record("replays", k2026);
  const std::string best = record("replays", k2026 + 60);
  const std::string last = record("replays", k2026 + 120);
  testenv::writeBinary("replays/broken.vrp", {'x'});
  std::string error;
  ASSERT_TRUE(KeepReplay("replays/" + best, error)) << error;
  EXPECT_FALSE(KeepReplay("replays/no-such.vrp", error));
  fs::rename("replays/kept/" + best, "replays/kept/my best fight.vrp");
  PruneReplays("replays", 0);
  std::map<std::string, ReplayEntry> listed;
  for (const ReplayEntry& e : ListReplays("replays")) listed[e.path] = e;
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed["replays/kept/my best fight.vrp"].kept);
  EXPECT_TRUE(listed["replays/kept/my best fight.vrp"].readable);
  EXPECT_FALSE(listed["replays/broken.vrp"].kept);
  EXPECT_FALSE(listed["replays/broken.vrp"].readable);
  EXPECT_FALSE(fs::exists("replays/" + old));
  EXPECT_FALSE(fs::exists("replays/" + last));

  // Unkeeping never replaces a replay of the same name in the folder.
  testenv::writeBinary("replays/my best fight.vrp", aReplay(7));
  EXPECT_FALSE(UnkeepReplay("replays/kept/my best fight.vrp", error));
  EXPECT_TRUE(fs::exists("replays/kept/my best fight.vrp"));
  EXPECT_EQ(testenv::readAll("replays/my best fight.vrp").size(), aReplay(7).size());
  ASSERT_TRUE(DeleteReplay("replays/my best fight.vrp", error)) << error;
  ASSERT_TRUE(UnkeepReplay("replays/kept/my best fight.vrp", error)) << error;
  listed.clear();
  for (const ReplayEntry& e : ListReplays("replays")) listed[e.path] = e;
  ASSERT_EQ(listed.size(), 2u);
  ASSERT_EQ(listed.count("replays/my best fight.vrp"), 1u);
  EXPECT_FALSE(listed["replays/my best fight.vrp"].kept);
  EXPECT_EQ(listed["replays/my best fight.vrp"].order, -1)
      << "a name the player gave stays out of pruning";

  // Newest first: by the numbers the game gave, whatever the clock said.
  const std::string behind = record("replays", k2001);
  const std::string ahead = record("replays", k2026 + 9999);
  const std::vector<ReplayEntry> list = ListReplays("replays");
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(fs::path(list[0].path).filename(), ahead);
  EXPECT_EQ(fs::path(list[1].path).filename(), behind);

  testenv::writeFile("replays/notes.txt", "mine");
  EXPECT_FALSE(DeleteReplay("replays/notes.txt", error));
  EXPECT_TRUE(fs::exists("replays/notes.txt"));
  EXPECT_FALSE(DeleteReplay("replays/kept", error));
  EXPECT_TRUE(fs::is_directory("replays/kept"));
}
