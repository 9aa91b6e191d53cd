// Windows-style paths on a case-sensitive file system.
#include "platform/paths.h"

#include "support/test_env.h"

// Each test lays out files or folders on disk with relative names, then asks for them with other
// slashes or letter case and checks which real name is used. resolvePath is checked by the string
// it returns, while openFile and readFile are checked by what ends up on disk or in the buffer.
// The user folder is a setting that lasts between calls, so the test that sets it also clears it.
class PathsTest : public GameTest {};

TEST_F(PathsTest, BackslashesAndCaseAreResolvedPerComponent) {
  testenv::writeFile("Fonts/MenuFont.dat", "x");
  testenv::writeFile("warriors/Kael/kael.ID", "y");
  struct Case {
    const char* written;
    // A component with no match stays as written: "fonts\missing.dat" still gets the real folder
    // "Fonts", while "nowhere\menufont.dat" only has its slash changed. A doubled backslash counts
    // as one separator.
    const char* resolved;
  } cases[] = {
      {"fonts\\menufont.dat", "Fonts/MenuFont.dat"},
      {"FONTS/MENUFONT.DAT", "Fonts/MenuFont.dat"},
      {"Fonts\\MenuFont.dat", "Fonts/MenuFont.dat"},
      {"WARRIORS\\kael\\KAEL.id", "warriors/Kael/kael.ID"},
      {"fonts\\\\menufont.dat", "Fonts/MenuFont.dat"},
      {"fonts\\missing.dat", "Fonts/missing.dat"},
      {"nowhere\\menufont.dat", "nowhere/menufont.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::resolvePath(c.written), c.resolved) << c.written;
}

TEST_F(PathsTest, AnExactNameWinsOverOneThatDiffersOnlyInCase) {
  testenv::writeFile("a/File.txt", "upper");
  testenv::writeFile("a/file.txt", "lower");
  // Asking for both names in turn shows that the answer does not depend on which one a directory
  // scan meets first.
  EXPECT_EQ(platform::resolvePath("a\\file.txt"), "a/file.txt");
  EXPECT_EQ(platform::resolvePath("a\\File.txt"), "a/File.txt");
}

TEST_F(PathsTest, WritingCreatesTheFileInTheMatchedFolder) {
  std::filesystem::create_directories("Data");
  FILE* f = platform::openFile("data\\new.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists("Data/new.txt"));
}

TEST_F(PathsTest, ReadFileHonoursItsLimitAndRefusesFolders) {
  testenv::writeFile("five.bin", "12345");
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(platform::readFile("FIVE.BIN", bytes, 5));
  EXPECT_EQ(bytes.size(), 5u);
  // The limit is inclusive: five bytes pass with 5 and fail with 4. The buffer still holds the
  // earlier read here, so a refusal has to empty it.
  EXPECT_FALSE(platform::readFile("five.bin", bytes, 4));
  EXPECT_TRUE(bytes.empty());
  std::filesystem::create_directories("folder");
  EXPECT_FALSE(platform::readFile("folder", bytes, 100));
  EXPECT_FALSE(platform::readFile("", bytes, 100));
}

// With a user folder (the data installed read-only), the data folder's own top-level files are
// written there and read from there first; files in folders always come from the data.
TEST_F(PathsTest, TopLevelFilesGoToTheUserFolderWhenOneIsSet) {
  testenv::writeFile("player1.key", "installed");
  testenv::writeFile("chars/a.txt", "data");
  std::filesystem::create_directories("user/chars");
  // The same name with other contents, so that reading "data" below proves the user's copy was
  // passed over.
  testenv::writeFile("user/chars/a.txt", "user's");
  platform::setUserFolder("user");
  std::vector<uint8_t> bytes;
  auto read = [&](const char* path) {
    EXPECT_TRUE(platform::readFile(path, bytes, 100)) << path;
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(read("player1.key"), "installed") << "no copy of the user's yet";
  FILE* f = platform::openFile("player1.key", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("mine", f);
  std::fclose(f);
  EXPECT_EQ(read("player1.key"), "mine");
  EXPECT_EQ(read("chars\\a.txt"), "data");
  // No options.cfg exists in either place, so the path for writing does not depend on finding the
  // file.
  EXPECT_EQ(platform::writePath("options.cfg"), "user/options.cfg");
  platform::setUserFolder("");
  // The installed text is unchanged, so "mine" was written to a separate copy.
  EXPECT_EQ(read("player1.key"), "installed");
}
