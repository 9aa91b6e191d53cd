// The character list and identity files.
#include "content/roster.h"

#include <cstring>

#include "input/keyboard.h"
#include "support/test_env.h"

using testenv::logLines;
using testenv::writeFile;

class RosterTest : public GameTest {
 protected:
  // Keyed identity files poll the keyboard for Escape while they are read, so the keyboard has to
  // be open before Get_Id runs. The global input state is reset first, so that nothing carries
  // over from another test.
  void SetUp() override {
    GameTest::SetUp();
    input = {};
    ASSERT_TRUE(DIInit());
  }
};

TEST_F(RosterTest, KeyedAndPositionalIdentityFiles) {
  // Keys may come in any order. The second !race replaces the first, !zzz is passed over, and
  // =end= stops the read before "!name X" can replace Ardan. A field that no key names reads
  // "undefined".
  writeFile("a.id", "!race 0 !sfx a.sfx !name Ardan !zzz junk !race 1 !dat a.dat =end= !name X");
  IdRecord id = {};
  ASSERT_TRUE(Get_Id(id, "a.id"));
  EXPECT_STREQ(id.name, "Ardan");
  EXPECT_EQ(id.race, 1);
  EXPECT_STREQ(id.sfx, "a.sfx");
  EXPECT_STREQ(id.dat, "a.dat");
  EXPECT_STREQ(id.bgm, "undefined");

  // The first character's VTL file named a forms list; the second's names none.
  std::strcpy(id.forms, "a.frm");
  // Without a leading key the words are taken by position: name, race, port, dat, ani, atk, bmp,
  // vtl. The record is the one used above, so the "undefined" values also show that Get_Id resets
  // it.
  writeFile("b.id", "Brisa 2 b.port b.dat b.ani b.atk b.bmp b.vtl");
  ASSERT_TRUE(Get_Id(id, "b.id"));
  EXPECT_STREQ(id.forms, "undefined");
  EXPECT_STREQ(id.name, "Brisa");
  EXPECT_EQ(id.race, 2);
  EXPECT_STREQ(id.port, "b.port");
  EXPECT_STREQ(id.vtl, "b.vtl");
  EXPECT_STREQ(id.bgm, "undefined");
  EXPECT_STREQ(id.sfx, "undefined");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(RosterTest, DamagedIdentityFilesFailWithALineAndStayInTheirFields) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"!name Kael !race", "bad.id ended early."},
      {"!name Kael", "bad.id ended early."},
      {"!race fast =end=", "bad.id has text where a number belongs."},
      {"!name 0123456789012345678901234567890123456789012345678901234 =end=",
       "bad.id has a name that is too long."},
      {"Kael 1 port dat", "bad.id ended early."},
  };
  for (const Case& c : cases) {
    std::remove("VTLerrorlog.txt");
    writeFile("bad.id", c.text);
    IdRecord id = {};
    EXPECT_FALSE(Get_Id(id, "bad.id")) << c.text;
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line}) << c.text;
    // The record began zeroed, so a name copied up to the end of its field would leave this last
    // byte set.
    EXPECT_EQ(id.name[kTextField - 1], '\0');
  }
}

TEST_F(RosterTest, RosterKeepsEntriesOfMissingFilesAndThePreviousPortrait) {
  // The list uses backslashes while the files are made with forward slashes, so the reader has to
  // accept both.
  writeFile("clist.cfg", "3\nchars\\a.id chars\\missing.id chars\\c.id\n");
  writeFile("chars/a.id", "!name A !port a.bmp =end=");
  writeFile("chars/c.id", "!name C !race 1 =end=");
  EXPECT_EQ(ReadRoster(), 1);
  EXPECT_EQ(roster.count, 3);
  EXPECT_STREQ(roster.entries[1].idPath, "chars\\missing.id");
  EXPECT_STREQ(roster.entries[2].name, "C");
  // The third file has no !port, so its entry takes a.bmp from the first, past the missing one
  // between them.
  EXPECT_STREQ(roster.entries[2].portPath, "a.bmp");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Get .ID Returned:", "Couldn't open .ID file.",
                                                  "chars\\missing.id"}));
}

TEST_F(RosterTest, OversizedOrShortRostersStopWithinTheTable) {
  std::string text = "12";
  for (int i = 0; i < 12; ++i) text += " c" + std::to_string(i) + ".id";
  writeFile("clist.cfg", text);
  // All 12 files exist, so the sole line in the log is the one about capacity.
  for (int i = 0; i < 12; ++i) writeFile("c" + std::to_string(i) + ".id", "!name N =end=");
  EXPECT_EQ(ReadRoster(), 1);
  EXPECT_EQ(roster.count, kRosterCapacity);
  EXPECT_EQ(logLines(), std::vector<std::string>{
                            "clist.cfg lists more characters than the 10 the roster holds."});

  std::remove("VTLerrorlog.txt");
  writeFile("clist.cfg", "4 c0.id c1.id");
  EXPECT_EQ(ReadRoster(), 1);
  // The count falls from the promised 4 to the 2 paths that were there, and the call still returns
  // 1.
  EXPECT_EQ(roster.count, 2);
  EXPECT_EQ(logLines(), std::vector<std::string>{"clist.cfg ended early."});

  std::filesystem::remove("clist.cfg");
  EXPECT_EQ(ReadRoster(), 0);
}

TEST_F(RosterTest, EscapeHeldStopsAKeyedReadAtTheNextKey) {
  writeFile("a.id", "!name A !race 1 =end=");
  IdRecord id = {};
  backend.setClock(0);
  backend.holdKey(0x01, 0, 1000);
  EXPECT_FALSE(Get_Id(id, "a.id"));
  EXPECT_STREQ(id.name, "A");  // the first key was read before the keyboard was looked at
  // The key is held from 0 to 1000 ms. At 1000 the hold is over, and the same file loads to its
  // end.
  backend.setClock(1000);
  EXPECT_TRUE(Get_Id(id, "a.id"));
  EXPECT_EQ(id.race, 1);
  EXPECT_TRUE(logLines().empty());
}
