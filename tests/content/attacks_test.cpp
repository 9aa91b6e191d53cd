// Attack files: the three sections, their end entries, capacities and damaged files.
#include "content/attacks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "content/reader_test_env.h"

using testenv::logLines;
using testenv::writeFile;

namespace {

// A table whose every byte is set, so what the reader leaves alone shows.
std::unique_ptr<AttackTable> dirtyTable() {
  // make_unique gives a value-initialised table, which may be all zero, so without the fill below
  // a field the reader skipped could pass for one it had set to 0.
  auto table = std::make_unique<AttackTable>();
  std::memset(table.get(), 0x37, sizeof *table);
  return table;
}

// Four fill bytes of 0x37 read as one int32_t, the same in either byte order. It has to change
// together with the memset value in dirtyTable.
constexpr int32_t kOld = 0x37373737;

// Nothing is put between the copies, so an entry must bring its own trailing blank, as "a 1 N "
// does.
std::string repeated(int count, const std::string& entry) {
  std::string text;
  for (int i = 0; i < count; ++i) text += entry;
  return text;
}

}  // namespace

class AttacksTest : public ReaderTest {};

TEST_F(AttacksTest, ReadsTheThreeSections) {
  // Blanks, tabs and line ends all part the tokens, and a number also ends at the first character
  // that cannot belong to it: "C5" gives kind C and cost 5, "401S" gives animation 401 and kind S.
  // The last line stands after the Meteo section's end entry, where nothing more is read, so its
  // loose text does no harm.
  writeFile("hero.atk",
            "=special=\n"
            "236P 120 N\n"
            "2363214789P 121\tJ\n"
            "41K 122 A\n"
            "end -1 x\n"
            "=bka=\n"
            "236236P 300 C 3 301 302 303\n"
            "22K 310 F 2\n"
            "214214K 320 C5 321 322 323\n"
            "x -1 x 0\n"
            "=meteo=\n"
            "2141236S 400 L\n"
            "63214U 401S\n"
            "end -1 z\n"
            "=special= 1 2 3 anything at all\n");
  auto table = dirtyTable();
  ASSERT_TRUE(Get_Atk(*table, "hero.atk"));

  EXPECT_EQ(table->special_count, 3);
  // The length counts the whole sequence, direction digits and button alike: "41K" is 3 and
  // "2363214789P" is 11.
  struct Move {
    const char* seq;
    int32_t len, animation;
    char kind;
  } specials[] = {{"236P", 4, 120, 'N'},
                  {"2363214789P", 11, 121, 'J'},
                  {"41K", 3, 122, 'A'},
                  {"end", kOld, -1, 'x'}};  // the end entry's length is never set
  // One more than special_count: the end entry, animation -1, is stored in the slot after the
  // counted moves but is not counted.
  for (int i = 0; i < 4; ++i) {
    const SpecialEntry& e = table->specials[i];
    EXPECT_STREQ(e.seq, specials[i].seq) << i;
    EXPECT_EQ(e.len, specials[i].len) << i;
    EXPECT_EQ(e.animation, specials[i].animation) << i;
    EXPECT_EQ(e.kind, specials[i].kind) << i;
  }
  // The slot behind the end entry still holds the fill, so the reader does not clear the rest of
  // the array.
  EXPECT_EQ(table->specials[4].animation, kOld);

  EXPECT_EQ(table->bigkiattack_count, 3);
  // The three charge animations are read for kind C alone. The F entry and the end entry stop
  // after their cost, so their charge fields keep the fill.
  struct BigKi {
    const char* seq;
    int32_t len, animation;
    char kind;
    int32_t cost;
    int32_t charge[3];
  } bigKi[] = {{"236236P", 7, 300, 'C', 3, {301, 302, 303}},
               {"22K", 3, 310, 'F', 2, {kOld, kOld, kOld}},
               {"214214K", 7, 320, 'C', 5, {321, 322, 323}},
               {"x", kOld, -1, 'x', 0, {kOld, kOld, kOld}}};
  for (int i = 0; i < 4; ++i) {
    const bigkiattack& e = table->bigkiattacks[i];
    EXPECT_STREQ(e.seq, bigKi[i].seq) << i;
    EXPECT_EQ(e.len, bigKi[i].len) << i;
    EXPECT_EQ(e.animation, bigKi[i].animation) << i;
    EXPECT_EQ(e.kind, bigKi[i].kind) << i;
    EXPECT_EQ(e.cost, bigKi[i].cost) << i;
    for (int j = 0; j < 3; ++j) EXPECT_EQ(e.charge_anims[j], bigKi[i].charge[j]) << i;
  }

  // Meteo entries have the fields of the special moves, and their end entry likewise sits at the
  // index equal to the count.
  EXPECT_EQ(table->meteo_count, 2);
  EXPECT_STREQ(table->meteos[0].seq, "2141236S");
  EXPECT_EQ(table->meteos[0].len, 8);
  EXPECT_EQ(table->meteos[0].kind, 'L');
  EXPECT_EQ(table->meteos[1].animation, 401);
  EXPECT_EQ(table->meteos[1].kind, 'S');
  EXPECT_EQ(table->meteos[2].animation, -1);
  EXPECT_EQ(table->meteos[2].kind, 'z');
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AttacksTest, SectionsMayBeLeftOutButNotReordered) {
  // A section is taken when its exact lower-case header is the next token. If it isn't, the
  // section counts 0 and the same token is tried against the next header, so "=bka=" may come
  // first, while a "=special=" after "=meteo=" or after another "=special=" is left unread. In the
  // last case the end entry "e -1 C 9 10 11 12" has to consume 10, 11 and 12, or "=meteo=" would
  // not be the next token.
  struct Case {
    const char* text;
    int32_t specials, bigKi, meteos;
  } cases[] = {
      {"", 0, 0, 0},
      {"hello =special= a 1 N x -1 x", 0, 0, 0},
      {"=SPECIAL= a 1 N x -1 x", 0, 0, 0},
      {"=meteo= a 1 L b 2 S x -1 x", 0, 0, 2},
      {"=bka= a 1 N 2 x -1 x 0 =meteo= m 5 L x -1 x", 0, 1, 1},
      {"=special= a 1 N x -1 x =meteo= m 5 L x -1 x", 1, 0, 1},
      {"=special= a 1 N x -1 x =special= b 2 N x -1 x", 1, 0, 0},
      {"=meteo= m 5 L x -1 x =special= a 1 N x -1 x", 0, 0, 1},
      {"=special= x -1 x =bka= x -1 x 0 =meteo= x -1 x", 0, 0, 0},
      // A chargeable entry reads its three animations wherever it stands, the end entry too.
      {"=bka= n 6 N 7 c 1 C 2 3 4 5 e -1 C 9 10 11 12 =meteo= m 5 L e -1 x", 0, 2, 1},
  };
  for (const Case& c : cases) {
    writeFile("s.atk", c.text);
    // The dirty counts matter here: a 0 in the cases above means that the reader wrote it, even
    // for an empty file.
    auto table = dirtyTable();
    ASSERT_TRUE(Get_Atk(*table, "s.atk")) << c.text;
    EXPECT_EQ(table->special_count, c.specials) << c.text;
    EXPECT_EQ(table->bigkiattack_count, c.bigKi) << c.text;
    EXPECT_EQ(table->meteo_count, c.meteos) << c.text;
  }
  EXPECT_TRUE(logLines().empty());
  // A file that does not exist fails without a log line, yet the count has already been set to 0.
  auto table = dirtyTable();
  EXPECT_FALSE(Get_Atk(*table, "absent.atk"));
  EXPECT_EQ(table->special_count, 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AttacksTest, FullSectionsLoadAndOneMoreEntryFails) {
  // The longest sequences the fields hold are 11 characters for a special move and 19 for the
  // other two kinds. The end token is longer than both, to show that the length limit does not
  // apply to end entries.
  const std::string seq11(11, 'P'), seq19(19, 'K'), endToken(40, 'e');
  struct Case {
    std::string text;
    std::string line;  // empty: the file loads
  } cases[] = {
      {"=special= " + repeated(49, seq11 + " 1 N ") + endToken + " -1 x", ""},
      {"=special= " + repeated(50, "a 1 N ") + "x -1 x", "more than 49 special moves"},
      {"=special= " + seq11 + "P 1 N x -1 x", "a move sequence longer than 11 characters"},
      {"=bka= " + repeated(9, seq19 + " 1 C 2 3 4 5 ") + endToken + " -1 x 0", ""},
      {"=bka= " + repeated(10, "a 1 N 2 ") + "x -1 x 0", "more than 9 big ki attacks"},
      {"=bka= " + seq19 + "K 1 N 2 x -1 x 0", "a big ki attack sequence longer than 19 characters"},
      {"=meteo= " + repeated(2, seq19 + " 1 L ") + endToken + " -1 x", ""},
      {"=meteo= " + repeated(3, "a 1 L ") + "x -1 x", "more than 2 Meteo combos"},
      {"=meteo= " + seq19 + "K 1 L x -1 x", "a Meteo combo sequence longer than 19 characters"},
  };
  for (const Case& c : cases) {
    // The log is a file that lasts from case to case, so it is removed before each one to leave
    // just the lines of that case.
    std::remove("VTLerrorlog.txt");
    writeFile("full.atk", c.text);
    auto table = dirtyTable();
    EXPECT_EQ(Get_Atk(*table, "full.atk"), c.line.empty()) << c.text;
    if (c.line.empty()) {
      EXPECT_TRUE(logLines().empty()) << c.text;
    } else {
      EXPECT_EQ(logLines(), std::vector<std::string>{"full.atk has " + c.line + "."});
    }
  }
  // Full sections hold every entry whole, and the end entry keeps as much of its token as fits.
  writeFile("full.atk", "=special= " + repeated(49, seq11 + " 1 N ") + endToken + " -1 x");
  // The tables in the loop are gone by now, so the full file is loaded once more to look at its
  // contents.
  auto table = dirtyTable();
  ASSERT_TRUE(Get_Atk(*table, "full.atk"));
  EXPECT_EQ(table->special_count, 49);
  EXPECT_STREQ(table->specials[48].seq, seq11.c_str());
  EXPECT_EQ(table->specials[48].len, 11);
  EXPECT_EQ(table->specials[49].animation, -1);
  // Index 49 is the last slot a full section needs, 49 moves and the end entry. The 40-character
  // token is cut to 11, and the string comparison also needs a terminator right behind them.
  EXPECT_STREQ(table->specials[49].seq, endToken.substr(0, 11).c_str());
}

TEST_F(AttacksTest, DamagedFilesFailWithOneLine) {
  // A section has to reach its end entry, so "236P 12 N" fails although the move is whole. An end
  // entry needs its own fields too: "=bka= x -1 x" lacks the cost, and "x -1 C 0 1 2" has a cost
  // of 0 but two of three charge animations.
  const DamagedFile cases[] = {
      {"=special=", "bad.atk ended early."},
      {"=special= 236P", "bad.atk ended early."},
      {"=special= 236P 12", "bad.atk ended early."},
      {"=special= 236P 12 N", "bad.atk ended early."},
      {"=special= 236P 12 N end -1", "bad.atk ended early."},
      {"=special= 236P twelve N x -1 x", "bad.atk has text where a number belongs."},
      {"=special= a 1 N x -1 x =bka=", "bad.atk ended early."},
      {"=bka= 236P 12 C 3 40 41", "bad.atk ended early."},
      {"=bka= 236P 12 C 3 40 x 41 e -1 x 0", "bad.atk has text where a number belongs."},
      {"=bka= 236P 12 N x", "bad.atk has text where a number belongs."},
      {"=bka= x -1 x", "bad.atk ended early."},
      {"=bka= x -1 C 0 1 2", "bad.atk ended early."},
      {"=meteo= a 1 L", "bad.atk ended early."},
      {"=meteo= a - L x -1 x", "bad.atk has text where a number belongs."},
  };
  for (const DamagedFile& c : cases) {
    std::remove("VTLerrorlog.txt");
    writeFile("bad.atk", c.text);
    auto table = dirtyTable();
    EXPECT_FALSE(Get_Atk(*table, "bad.atk")) << c.text;
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line}) << c.text;
  }
}

TEST_F(AttacksTest, CutsOfAGoodFileLoadOnlyAtSectionEnds) {
  // The sections take 10, 12 and 7 tokens, so the cuts that load are 0, 10, 22 and 29. A token
  // added here shifts the numbers listed below.
  const std::vector<std::string> tokens = {
      "=special=", "236P",    "120",     "N",      "41K", "122", "A",   "end", "-1", "x",
      "=bka=",     "236236P", "300",     "C",      "3",   "301", "302", "303", "x",  "-1",
      "x",         "0",       "=meteo=", "63214U", "401", "S",   "end", "-1",  "z"};
  // After no token, and after each section's end entry.
  const std::vector<size_t> whole = {0, 10, 22, tokens.size()};
  // The bound includes tokens.size(), so the last round reads the uncut file.
  for (size_t cut = 0; cut <= tokens.size(); ++cut) {
    std::string text;
    // A line end after each token keeps the cuts between tokens, never inside one.
    for (size_t i = 0; i < cut; ++i) text += tokens[i] + "\n";
    std::remove("VTLerrorlog.txt");
    writeFile("cut.atk", text);
    auto table = dirtyTable();
    const bool loads = std::find(whole.begin(), whole.end(), cut) != whole.end();
    EXPECT_EQ(Get_Atk(*table, "cut.atk"), loads) << cut;
    // A cut that fails must log exactly one line, and one that loads must log none.
    EXPECT_EQ(logLines().size(), loads ? 0u : 1u) << cut;
  }
}
