// The mode loop and the mode drivers, run with scripted screens.
#include <algorithm>
#include <deque>

#include "frontend/title_menu.h"
#include "replay/replay_record.h"
#include "shell/program.h"
#include "shell/random.h"
#include "support/test_env.h"

namespace {

// Screens that record their calls and answer from scripts.
struct ScriptedScreens {
  std::deque<int32_t> menu;                    // menuChoice per title menu call; empty: false
  std::deque<std::pair<int32_t, int32_t>> picks;  // (humans result, own pick) per selection
  std::deque<int32_t> battles;                 // result per battle; empty: 0
  bool optionsFail = false;
  std::vector<std::string> calls;

  void install() {
    screens.titleMenu = [this] {
      calls.push_back("title");
      if (menu.empty()) return false;
      menuChoice = menu.front();
      menu.pop_front();
      return true;
    };
    screens.optionsMenu = [this] {
      calls.push_back("options");
      return !optionsFail;
    };
    screens.characterSelect = [this](int32_t humans, int32_t skip) -> int32_t {
      if (humans == 0) {
        calls.push_back("versus " + std::to_string(character1) + "-" + std::to_string(character2));
        return 0;
      }
      calls.push_back("select " + std::to_string(humans) + " " + std::to_string(skip));
      if (picks.empty()) return 0;
      auto [result, pick] = picks.front();
      picks.pop_front();
      if (result == 1 || result == 3) character1 = pick;
      if (result == 2) character2 = pick;
      if (result == 3) character2 = pick + 1;
      return result;
    };
    screens.runBattle = [this](int32_t c1, int32_t c2, int32_t humans) -> int32_t {
      calls.push_back("battle " + std::to_string(c1) + "-" + std::to_string(c2) + " " +
                      std::to_string(humans));
      if (battles.empty()) return 0;
      int32_t r = battles.front();
      battles.pop_front();
      return r;
    };
    screens.runTraining = [this](int32_t c1, int32_t c2, int32_t humans) {
      calls.push_back("training " + std::to_string(c1) + "-" + std::to_string(c2) + " " +
                      std::to_string(humans));
    };
  }

  // Just the battles, as "c1-c2".
  std::vector<std::string> fights() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("battle ", 0) == 0) out.push_back(c.substr(7, c.find(' ', 7) - 7));
    return out;
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace

class ModeLoopTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    testenv::writeFile("clist.cfg", "0\n");
    script.install();
  }
  ScriptedScreens script;
};

TEST_F(ModeLoopTest, TournamentClimbsTheLadderThenMeetsTheHiddenCharacter) {
  script.picks = {{1, 2}};
  script.battles = {1, 1, 1, 1, 1};
  RunTournament();
  EXPECT_EQ(script.fights(), (std::vector<std::string>{"2-4", "2-5", "2-6", "2-7", "2-8"}));
  EXPECT_EQ(script.count("versus"), 4);  // none before the final
  EXPECT_EQ(script.calls.back(), "battle 2-8 1");
}

TEST_F(ModeLoopTest, TournamentResumesAfterALossWithTheSamePickAndRestartsWithAnother) {
  // Lose to 6 with character 2, pick 2 again: 6 is fought again with two wins counted.
  script.picks = {{1, 2}, {1, 2}};
  script.battles = {1, 1, 2, 1, 1, 1};
  RunTournament();
  EXPECT_EQ(script.fights(),
            (std::vector<std::string>{"2-4", "2-5", "2-6", "2-6", "2-7", "2-8"}));
  EXPECT_EQ(script.calls[0], "select 1 1");

  // Lose to 6, then pick 3: the ladder starts again at 4.
  ScriptedScreens other;
  other.install();
  other.picks = {{1, 2}, {1, 3}};
  other.battles = {1, 1, 2, 1, 1, 1, 1, 1};
  RunTournament();
  EXPECT_EQ(other.fights(), (std::vector<std::string>{"2-4", "2-5", "2-6", "3-4", "3-5", "3-6",
                                                      "3-7", "3-8"}));
}

TEST_F(ModeLoopTest, TournamentOnTheHiddenCharacterShowsNoPresentation) {
  script.picks = {{1, 8}};
  script.battles = {1, 1, 1, 1, 0};
  RunTournament();
  EXPECT_EQ(script.fights(), (std::vector<std::string>{"8-4", "8-5", "8-6", "8-7", "8-8"}));
  EXPECT_EQ(script.count("versus"), 0);
}

TEST_F(ModeLoopTest, TournamentPlayerTwoAndTwoPlayersAndAnEvenEnding) {
  // Player two on character 5 meets 0, 1, 2, 3 on the first side.
  script.picks = {{2, 5}};
  script.battles = {2, 2, 2, 2, 2};
  RunTournament();
  EXPECT_EQ(script.fights(), (std::vector<std::string>{"0-5", "1-5", "2-5", "3-5", "8-5"}));

  // Two players fight each other with no ladder; an even ending sends player one back to pick.
  ScriptedScreens two;
  two.install();
  two.picks = {{3, 1}, {1, 1}};
  two.battles = {2, 0};
  RunTournament();
  EXPECT_EQ(two.calls, (std::vector<std::string>{"select 1 1", "battle 1-2 3", "select 3 1",
                                                 "versus 1-4", "battle 1-4 1", "select 1 1"}));
}

TEST_F(ModeLoopTest, ExhibitionKeepsTheWinnerOnUntilALoss) {
  SeedGameRandom(7);
  script.picks = {{1, 3}};
  script.battles = {1, 1, 1, 2};
  RunExhibition();
  EXPECT_EQ(script.count("battle"), 4);
  EXPECT_EQ(script.calls[0], "select 1 0");
  for (const std::string& f : script.fights()) EXPECT_EQ(f[0], '3');

  // Two players pick again after every fight; a back-out ends the mode.
  ScriptedScreens two;
  two.install();
  two.picks = {{3, 0}};
  two.battles = {1};
  RunExhibition();
  EXPECT_EQ(two.calls, (std::vector<std::string>{"select 1 0", "battle 0-1 3", "select 3 0"}));
}

TEST_F(ModeLoopTest, TitleChoicesRunTheirModesAndEscapeEndsNormally) {
  script.menu = {2, 3, 0, 1, 42, -1};
  script.picks = {{1, 4}};       // training: one fight, then a back-out
  script.battles = {1, 2, 0, 0};  // demonstration: two fights then an even ending; attract
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(script.count("title"), 6);
  EXPECT_EQ(script.count("training"), 1);
  EXPECT_EQ(script.count("options"), 1);
  EXPECT_EQ(script.count("battle"), 4);
  for (const std::string& f : script.fights())
    EXPECT_TRUE(f[0] >= '0' && f[0] <= '7' && f[2] >= '0' && f[2] <= '7') << f;
  const auto& j = backend.journal();
  EXPECT_NE(std::find(j.begin(), j.end(), "close display"), j.end());
}

TEST_F(ModeLoopTest, AFailedOptionsScreenEndsAtOnceWithoutShutDown) {
  script.menu = {1};
  script.optionsFail = true;
  EXPECT_EQ(WinMain(), 1);
  EXPECT_EQ(backend.journal().back(), "mode 320x200");
}

// Each entry's battles are recorded as its mode (the replays name it); R's replay browser runs
// from the title menu; after the modes, battles elsewhere are recorded as no mode again.
TEST_F(ModeLoopTest, EachEntrysBattlesAreRecordedAsItsModeAndRChoosesTheReplayBrowser) {
  script.menu = {kChoiceTournament, kChoiceExhibition, kChoiceDemonstration, kChoiceAttract,
                 kChoiceReplays, kChoiceQuit};
  // The tournament and the exhibition: one lost fight each, and a back-out after the first.
  script.picks = {{1, 0}, {0, 0}, {1, 0}};
  std::vector<ReplayMode> recorded;
  screens.runBattle = [&](int32_t, int32_t, int32_t) {
    recorded.push_back(replaySettings.mode);
    return 0;
  };
  int browsed = 0;
  screens.replayBrowser = [&] {
    ++browsed;
    return true;
  };
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(recorded, (std::vector<ReplayMode>{ReplayMode::Tournament, ReplayMode::Exhibition,
                                               ReplayMode::Demonstration,
                                               ReplayMode::Demonstration}));
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(replaySettings.mode, ReplayMode::Unknown);
}
