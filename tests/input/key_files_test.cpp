// The players' key files: defaults, reading in every layout, and damaged files.
#include "input/key_files.h"

#include "support/test_env.h"

using testenv::logLines;
using testenv::logText;
using testenv::writeFile;

namespace {
// Checks the key files byte for byte as written and code by code as read back. This helper returns
// a file's raw contents, or a marker when it cannot be opened, so a missing file differs from an
// empty one. The reading tests fill the bindings with a known value first, which shows exactly
// which ones ReadKeyCodes touched.
std::string readAll(const char* path) {
  FILE* f = std::fopen(path, "rb");
  std::string s;
  if (f == nullptr) return "<missing>";
  // c is an int so that a 0xFF byte is not taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
  std::fclose(f);
  return s;
}
}  // namespace

class KeyFilesTest : public GameTest {};

TEST_F(KeyFilesTest, DefaultsAreWrittenExactlyAndNeverOverwritten) {
  WriteDefaultKeys();
  EXPECT_EQ(readAll("player1.key"), " 12 2D 1F 20 2 3 4 5 6 7");
  EXPECT_EQ(readAll("player2.key"), " C8 D0 CB CD D2 C7 C9 D3 CF D1");
  // Each file is judged alone: the existing one is kept even though its content is junk, while the
  // missing one is written again.
  writeFile("player1.key", "garbage");
  std::remove("player2.key");
  WriteDefaultKeys();
  EXPECT_EQ(readAll("player1.key"), "garbage");
  EXPECT_EQ(readAll("player2.key"), " C8 D0 CB CD D2 C7 C9 D3 CF D1");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KeyFilesTest, LayoutsAndCaseReadAlike) {
  const std::vector<int32_t> expected = {0xC8, 0xD0, 0xCB, 0xCD, 0xD2, 0xC7, 0xC9, 0xD3, 0xCF, 0xD1};
  // The last layout holds twelve codes; reading stops at the tenth, so the two FF at the end are
  // ignored.
  for (const char* text : {" C8 D0 CB CD D2 C7 C9 D3 CF D1", "C8 D0 CB CD D2 C7 C9 D3 CF D1\n",
                           "c8\nd0\ncb\ncd\nd2\nc7\nc9\nd3\ncf\nd1\n",
                           "0xC8 0xd0 CB CD D2 C7 C9 D3 CF D1 FF FF"}) {
    writeFile("k.key", text);
    std::vector<int32_t> keys(kKeyBindings, -1);
    EXPECT_EQ(ReadKeyCodes("k.key", keys.data(), kKeyBindings), kKeyBindings) << text;
    EXPECT_EQ(keys, expected) << text;
  }
  writeFile("k.key", " 1 2D");
  int32_t two[2] = {};
  EXPECT_EQ(ReadKeyCodes("k.key", two, 2), 2);
  EXPECT_EQ(two[0], 1);  // Escape may be bound
  EXPECT_TRUE(logLines().empty());
}

TEST_F(KeyFilesTest, DamagedFilesStopAndKeepTheLaterBindings) {
  // A code past FF is one binding without a key; the codes after it are still read.
  constexpr const char* kAboveFF = "k.key has a key code above FF; that binding has no key.";
  // Text that is not hexadecimal ends the read: at zz the count is 3 and the other seven bindings
  // stay 7. A code above FF still counts but stores 0, so "12 -1 1F" reads 3. Two such codes in
  // one file log a single line.
  struct Case {
    const char* text;
    int read;
    std::vector<int32_t> keys;  // the bindings after, 7 being the value before the read
    const char* line;           // nullptr: nothing logged
  } cases[] = {
      {"12 2D 1F zz 2 3 4 5 6 7", 3, {0x12, 0x2D, 0x1F, 7, 7, 7, 7, 7, 7, 7}, nullptr},
      {"12 2D", 2, {0x12, 0x2D, 7, 7, 7, 7, 7, 7, 7, 7}, nullptr},
      {"", 0, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, nullptr},
      {"12 2D 100 20 2 3 4 5 6 7", 10, {0x12, 0x2D, 0, 0x20, 2, 3, 4, 5, 6, 7}, kAboveFF},
      {"12 -1 1F", 3, {0x12, 0, 0x1F, 7, 7, 7, 7, 7, 7, 7}, kAboveFF},
      {"12 FFFFFFFFFFFF 1FF 20", 4, {0x12, 0, 0, 0x20, 7, 7, 7, 7, 7, 7}, kAboveFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::remove("VTLerrorlog.txt");
    writeFile("k.key", c.text);
    std::vector<int32_t> keys(kKeyBindings, 7);
    EXPECT_EQ(ReadKeyCodes("k.key", keys.data(), kKeyBindings), c.read);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(logLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
  std::remove("VTLerrorlog.txt");
  int32_t keys[kSelectKeys] = {1, 2, 3, 4, 5};
  // Unlike a short or empty file, one that cannot be opened is logged; the bindings are left alone
  // either way.
  EXPECT_EQ(ReadKeyCodes("gone.key", keys, kSelectKeys), 0);
  EXPECT_EQ(keys[4], 5);
  EXPECT_EQ(logLines(), std::vector<std::string>{"gone.key cannot be opened."});
}

// At start-up a key file a write left cut short (empty, or fewer than ten codes and nothing
// else) is written again with its defaults, and the log says so; a file with other text in it is
// the player's and stays as it is.
TEST_F(KeyFilesTest, StartUpMendsFilesCutShortAndLeavesThePlayersOwn) {
  constexpr const char* kMended =
      "player1.key holds fewer than ten key codes; the default keys are written to it.";
  struct Case {
    const char* text;
    const char* after;  // nullptr: as it was
    bool logged;
  } cases[] = {
      {"", kDefaultKeys[0], true},
      {" 12 2D 1F", kDefaultKeys[0], true},
      {" 12 2D 1F 20 2 3 4 5 6\n", kDefaultKeys[0], true},
      {" 12 2D zz", nullptr, false},
      {" 2D 12 20 1F 3 2 5 4 7 6", nullptr, false},
      {"C8 D0 CB CD D2 C7 C9 D3 CF D1 FF\n", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::remove("VTLerrorlog.txt");
    writeFile("player1.key", c.text);
    WriteDefaultKeys();
    EXPECT_EQ(readAll("player1.key"), c.after ? c.after : c.text);
    EXPECT_EQ(logLines(), c.logged ? std::vector<std::string>{kMended} : std::vector<std::string>{});
  }
}
