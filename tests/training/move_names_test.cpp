// The names file beside an attack file and the move list that shows its names: good lines are
// read, each bad one is logged and skipped, and without the file the list numbers the moves.
#include "content/move_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "battle/fight.h"
#include "shell/error_log.h"
#include "support/kit_data.h"
#include "training/training_tools.h"

namespace fs = std::filesystem;

TEST(MoveNamesFile, NamesSitBesideTheirAttackFile) {
  EXPECT_EQ(MoveNamesPath("chars/korrin/korrin.atk"), "chars/korrin/korrin.names");
  EXPECT_EQ(MoveNamesPath("CHARS\\KORRIN\\KORRIN2.ATK"), "CHARS\\KORRIN\\KORRIN2.names");
  EXPECT_EQ(MoveNamesPath("chars/x/moves"), "chars/x/moves.names");
}

// Each bad line is one log line naming the file and the line; the good ones around it still
// count, and a move named twice keeps its first name.
TEST(MoveNamesFile, GoodLinesAreReadAndEachBadOneIsSkipped) {
  std::istringstream in(
      "# comment\n"
      "\n"
      "special 1 Rushing fist\n"
      "  special 3   Spinning heel  \n"
      "bigki 1 Ki blast\n"
      "meteo 2 Ascension\n"
      "punch 1 Jab\n"                                          // 7: no such list
      "special one Jab\n"                                      // 8: no number
      "special 0 Jab\n"                                        // 9: outside the list
      "meteo 3 Jab\n"                                          // 10: past the Meteo combos
      "bigki 2\n"                                              // 11: no name
      "special 2 A name far longer than thirty-two letters\n"  // 12
      "special 2 Bad\x01name\n"                                // 13
      "special 1 Again\n"                                      // 14: named already
      "special 2 Rising kick\n");
  std::vector<std::string> logged;
  MoveNames names;
  {
    LogCapture capture(logged);
    names = ParseMoveNames(in, "chars/x/x.names");
  }
  EXPECT_EQ(names.specials,
            (std::vector<std::string>{"Rushing fist", "Rising kick", "Spinning heel"}));
  EXPECT_EQ(names.bigKiAttacks, (std::vector<std::string>{"Ki blast"}));
  EXPECT_EQ(names.meteos, (std::vector<std::string>{"", "Ascension"}));
  ASSERT_EQ(logged.size(), 8u);
  for (size_t i = 0; i < logged.size(); ++i) {
    SCOPED_TRACE(logged[i]);
    EXPECT_EQ(logged[i].rfind("chars/x/x.names line " + std::to_string(7 + i) + " ", 0), 0u);
    EXPECT_NE(logged[i].find("the line is skipped"), std::string::npos);
  }
  EXPECT_EQ(MoveName(names.meteos, 0), "");
  EXPECT_EQ(MoveName(names.meteos, 5), "");
}

namespace {

class MoveListNamesTest : public KitGameTest {
 protected:
  std::unique_ptr<Fight> fight = std::make_unique<Fight>();
  void SetUp() override {
    KitGameTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(fight->Start(0, 1, 7));  // Korrin against Vessa
  }
  void TearDown() override {
    fight.reset();
    KitGameTest::TearDown();
  }
  const Warrior& korrin() const { return fight->state.warriors[0]; }
  std::string attackFile() const { return korrin().content->forms[0].files.attacks; }
};

}  // namespace

// The kit writes the names beside Korrin's attack file; the list shows them where it showed the
// list and number, and keeps the numbers when there is no names file.
TEST_F(MoveListNamesTest, TheListShowsTheKitsNames) {
  MoveNames names;
  ASSERT_TRUE(ReadMoveNames(attackFile(), names));
  const std::vector<std::string> named = MoveListLines(korrin(), names);
  const std::vector<std::string> numbered = MoveListLines(korrin());
  ASSERT_EQ(named.size(), numbered.size());
  ASSERT_GE(named.size(), 7u);
  EXPECT_EQ(named[1].rfind("RUSHING FIST: ", 0), 0u) << named[1];
  EXPECT_EQ(numbered[1].rfind("SPECIAL 1: ", 0), 0u) << numbered[1];
  EXPECT_EQ(named[3].rfind("KI BLAST: ", 0), 0u) << named[3];
  EXPECT_EQ(named[5].rfind("METEOR RUSH: ", 0), 0u) << named[5];
  // The same command and the same place after the name.
  for (size_t i = 1; i < named.size(); ++i)
    EXPECT_EQ(named[i].substr(named[i].find(": ")), numbered[i].substr(numbered[i].find(": ")));

  // What F5 shows: the names, read by the tools from beside the attack file in play.
  TrainingTools tools;
  tools.Begin("");
  const std::vector<std::string> shown = tools.MoveListShown(fight->state);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], named[1]);

  MoveNames none;
  EXPECT_FALSE(ReadMoveNames("chars/korrin/nothing.atk", none));
  EXPECT_EQ(MoveListLines(korrin(), none), numbered);
}
