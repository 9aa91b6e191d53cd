// Windows-style paths on a case-sensitive file system.
#include "platform/paths.h"

#include "support/test_env.h"

class PathsTest : public GameTest {};

TEST_F(PathsTest, BackslashesAndCaseAreResolvedPerComponent) {
  testenv::writeFile("Fonts/MenuFont.dat", "x");
  testenv::writeFile("warriors/Kael/kael.ID", "y");
  struct Case {
    const char* written;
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
  EXPECT_FALSE(platform::readFile("five.bin", bytes, 4));
  EXPECT_TRUE(bytes.empty());
  std::filesystem::create_directories("folder");
  EXPECT_FALSE(platform::readFile("folder", bytes, 100));
  EXPECT_FALSE(platform::readFile("", bytes, 100));
}
