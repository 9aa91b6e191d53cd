// The one writer of the game's files: what it does with links, devices, folders and pipes in
// the way, a full or read-only disk, names already taken, and a program killed while writing.
#include "platform/safe_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "support/small_disk.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using platform::SaveMode;
using platform::saveFile;
using testenv::readAll;
using testenv::writeFile;

class SafeFileTest : public GameTest {};

// What is at the name is what the writer goes by: a link is written through and stays a link;
// a device, a folder or a named pipe is refused, named in the message, and left as it was.
TEST_F(SafeFileTest, LinksAreWrittenThroughAndWhatIsNoFileIsLeftAlone) {
  fs::create_directory("dotfiles");
  writeFile("dotfiles/settings.cfg", "old");
  fs::create_symlink("dotfiles/settings.cfg", "settings.cfg");
  fs::create_symlink("settings.cfg", "chain.cfg");
  fs::create_symlink("dotfiles/missing.cfg", "dangling.cfg");
  std::string error;
  ASSERT_TRUE(saveFile("chain.cfg", "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink("settings.cfg"));
  EXPECT_TRUE(fs::is_symlink("chain.cfg"));
  EXPECT_EQ(readAll("dotfiles/settings.cfg"), "new");
  ASSERT_TRUE(saveFile("dangling.cfg", "made", error)) << error;
  EXPECT_TRUE(fs::is_symlink("dangling.cfg"));
  EXPECT_EQ(readAll("dotfiles/missing.cfg"), "made");
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator("dotfiles"))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"missing.cfg", "settings.cfg"})) << "nothing left beside";

  fs::create_directory("folder.cfg");
  writeFile("folder.cfg/inside", "kept");
  ASSERT_EQ(::mkfifo("pipe.cfg", 0600), 0);
  fs::create_symlink("/dev/null", "null-link.vrp");
  struct Case {
    const char* path;
    const char* says;
  } cases[] = {
      {"/dev/null", "it is a device"},
      {"null-link.vrp", "it is a device"},
      {"folder.cfg", "it is a folder"},
      {"pipe.cfg", "it is a named pipe"},
  };
  for (const Case& c : cases) {
    error.clear();
    // A pipe would hold the write for ever if it were opened: the refusal comes at once.
    EXPECT_FALSE(saveFile(c.path, "x", error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(fs::is_symlink("null-link.vrp"));
  EXPECT_EQ(readAll("folder.cfg/inside"), "kept");
  EXPECT_TRUE(fs::is_fifo("pipe.cfg"));
}

// A new file never takes a name already there; a replaced one keeps its permissions.
TEST_F(SafeFileTest, NewFilesNeverReplaceAndReplacedOnesKeepTheirMode) {
  writeFile("taken.vrp", "first");
  std::string error;
  EXPECT_FALSE(saveFile("taken.vrp", "second", error, SaveMode::New));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readAll("taken.vrp"), "first");
  EXPECT_TRUE(saveFile("free.vrp", "second", error, SaveMode::New)) << error;
  EXPECT_EQ(readAll("free.vrp"), "second");

  writeFile("private.cfg", "a");
  fs::permissions("private.cfg", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(saveFile("private.cfg", "b", error)) << error;
  EXPECT_EQ(fs::status("private.cfg").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readAll("private.cfg"), "b");
}

// A disk that is full, or read-only, refuses the write: the old file stays whole, the message
// names it and why.
TEST_F(SafeFileTest, AFullOrReadOnlyDiskLeavesTheOldFile) {
  testenv::SmallDisk disk((folder / "disk").string(), 64 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.why();
  const std::string path = disk.folder() + "/training.cfg";
  std::string error;
  ASSERT_TRUE(saveFile(path, "boxes on\n", error)) << error;
  disk.fill();
  EXPECT_FALSE(saveFile(path, std::string(20000, 'x'), error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  EXPECT_EQ(readAll(path), "boxes on\n");
  disk.free();

  ASSERT_TRUE(disk.readOnly(true));
  error.clear();
  EXPECT_FALSE(saveFile(path, "boxes off\n", error));
  EXPECT_NE(error.find("Read-only"), std::string::npos) << error;
  EXPECT_EQ(readAll(path), "boxes on\n");
  ASSERT_TRUE(disk.readOnly(false));
  EXPECT_TRUE(saveFile(path, "boxes off\n", error)) << error;
  EXPECT_EQ(readAll(path), "boxes off\n");
}

// A program killed at any moment of its writes leaves, under the file's name, one whole version
// of it: never a part of one. The writer is slowed so that most kills land inside a write.
TEST_F(SafeFileTest, AKillInTheMiddleOfAWriteNeverLeavesHalfAFile) {
  const std::string a(3000, 'a'), b(5000, 'b');
  std::string error;
  ASSERT_TRUE(saveFile("pad1.cfg", a, error)) << error;
  std::mt19937 random(7);
  int seenA = 0, seenB = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::setSlowSaves(256, 1);
      std::string why;
      for (int i = 0;; ++i) saveFile("pad1.cfg", i % 2 == 0 ? b : a, why);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = readAll("pad1.cfg");
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    (now == a ? seenA : seenB)++;
  }
  // Both versions were there at some kill: the kills came while the writes went on.
  EXPECT_GT(seenA, 0);
  EXPECT_GT(seenB, 0);
  // A kill between naming the new file and renaming it over the old may leave it under a hidden
  // name; no other name is taken.
  for (const fs::directory_entry& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "pad1.cfg" || name.rfind(".pad1.cfg.", 0) == 0) << name;
  }
}

// Hidden files such kills left are cleared by a later write of the same file, once they are
// old enough to belong to no writer at work.
TEST_F(SafeFileTest, LeftoversOfKilledWritersAreCleared) {
  writeFile(".pad1.cfg.0badf00d.part", "left by a kill");
  writeFile(".pad1.cfg.00c0ffee.part", "another writer, at work");
  writeFile(".pad2.cfg.0badf00d.part", "another file's");
  for (const char* old : {".pad1.cfg.0badf00d.part", ".pad2.cfg.0badf00d.part"})
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::string error;
  ASSERT_TRUE(saveFile("pad1.cfg", "fist 1\n", error)) << error;
  EXPECT_FALSE(fs::exists(".pad1.cfg.0badf00d.part"));
  EXPECT_TRUE(fs::exists(".pad1.cfg.00c0ffee.part"));
  EXPECT_TRUE(fs::exists(".pad2.cfg.0badf00d.part"));
}
