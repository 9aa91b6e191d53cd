// The title screen and main menu, driven by scripted keys on the virtual clock.
#include "frontend/title_menu.h"

#include <algorithm>
#include <filesystem>

#include "frontend_fixture.h"
#include "shell/error_log.h"
#include "shell/program.h"

using namespace frontend_test;
using testenv::logLines;

namespace {

constexpr uint32_t kPictureColour = 0x102040;

}  // namespace

class TitleTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    writeSolidBmp("interface/attract/titlescreen.bmp", 800, 600, kPictureColour);
    menuChoice = 99;
  }
  // The menu entry whose line shows the white highlight in the last frame, 0 for none.
  int32_t highlighted() {
    int32_t found = 0;
    for (int32_t code = 1; code <= 5; ++code) {
      int32_t y = 600 - code * kGlyphHeight + kGlyphHeight / 2;
      bool white = false;
      for (int32_t x = 0; x < 800; ++x) white = white || frame().at(x, y) == pixel(kWhite);
      if (white) found = found == 0 ? code : -1;
    }
    return found;
  }
  // Runs the screen and gives menuChoice, expecting a normal end without a log line.
  int32_t choose() {
    EXPECT_TRUE(TitleMenu());
    EXPECT_TRUE(logLines().empty());
    return menuChoice;
  }
};

TEST_F(TitleTest, EscapeHeldFromBeforeIsLetGoFirstAndASecondEscapeQuits) {
  hold(DIK_ESCAPE, 0, 100);
  hold(DIK_ESCAPE, 300, 320);
  EXPECT_EQ(choose(), kChoiceQuit);
  EXPECT_GE(elapsed(), 300u);
  EXPECT_LE(elapsed(), 320u);
  EXPECT_EQ(screen.modeWidth(), 800);
  EXPECT_EQ(frame().at(400, 300), pixel(kPictureColour));
  // Music is off: the title piece is never asked for.
  for (const std::string& call : screen.journal())
    EXPECT_EQ(call.rfind("music", 0), std::string::npos) << call;
}

TEST_F(TitleTest, AKeyHeldAtTheStartOpensTheMenuOnTheFirstFrame) {
  hold(kKeyA, 0, 1000);
  screen.postQuit(1, t0 + 25);
  // The window closed with a non-zero code: the loop is told to leave, not to rerun a mode.
  EXPECT_TRUE(TitleMenu());
  EXPECT_EQ(menuChoice, kChoiceQuit);
  EXPECT_EQ(screen.framesPresented(), 2);
  EXPECT_EQ(highlighted(), kChoiceTournament);
  // The entries stack up from the bottom edge, centred, each over its own line.
  EXPECT_EQ(frame().at(400 - 40, 600 - 5 * kGlyphHeight), pixel(kInk));
  EXPECT_EQ(frame().at(400 - 28, 600 - kGlyphHeight), pixel(kInk));
  EXPECT_EQ(frame().at(400 - 28 - 1, 600 - 1), pixel(kPictureColour));
}

TEST_F(TitleTest, SpaceHeldIntoTheMenuChoosesTournamentButReturnOnlyOpensIt) {
  hold(DIK_SPACE, 0, 100);
  EXPECT_EQ(choose(), kChoiceTournament);
  EXPECT_EQ(screen.framesPresented(), 2);

  // Return held into the menu is let go first; Down then Return chooses Exhibition.
  hold(DIK_RETURN, 1000, 1100);
  hold(DIK_DOWN, 1300, 1320);
  hold(DIK_RETURN, 1500, 1520);
  screen.setClock(t0 + 1000);
  EXPECT_EQ(choose(), kChoiceExhibition);
  EXPECT_GE(elapsed(), 1500u);
}

TEST_F(TitleTest, UpAndDownMoveOneLinePerPressAndWrap) {
  struct Case {
    std::vector<uint8_t> presses;
    int32_t choice;
  } cases[] = {
      {{DIK_UP}, kChoiceOptions},
      {{DIK_DOWN}, kChoiceExhibition},
      {{DIK_UP, DIK_UP}, kChoiceTraining},
      {{DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN}, kChoiceOptions},
      {{DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN}, kChoiceTournament},
      {{DIK_UP, DIK_DOWN, DIK_DOWN}, kChoiceExhibition},
  };
  uint32_t base = 0;
  for (const Case& c : cases) {
    hold(kKeyA, base, base + 20);
    // 105 ms apart: a press that begins just as the menu reads the keyboard the second time
    // in a frame is taken as the key to be let go, and is lost.
    pressInTurn(c.presses, base + 200, 105);
    hold(DIK_RETURN, base + 200 + 105 * uint32_t(c.presses.size()), base + 1000);
    EXPECT_EQ(choose(), c.choice) << c.presses.size();
    base += 2000;
    screen.setClock(t0 + base);
  }
}

TEST_F(TitleTest, HoldingUpMovesOnceAndShowsNoFrameUntilItIsLetGo) {
  hold(kKeyA, 0, 20);
  hold(DIK_UP, 100, 600);
  screen.postQuit(1, t0 + 500);
  EXPECT_TRUE(TitleMenu());
  // Frames up to 100 ms, then one more when the wait ends for the closed window.
  EXPECT_LE(screen.framesPresented(), 100 / 14 + 3);
  EXPECT_EQ(highlighted(), kChoiceOptions);
}

// A player holding a key keeps the screen waiting for it to be let go: each wait rests between
// its reads of the keyboard rather than polling back to back.
TEST_F(TitleTest, WaitsForAKeyToBeLetGoRestBetweenReads) {
  struct Press {
    uint8_t key;
    uint32_t from, until;
  };
  struct Case {
    const char* wait;
    std::vector<Press> presses;  // then Escape twice: back to the title, and quit
  } cases[] = {
      {"Escape held on the title picture", {{DIK_ESCAPE, 0, 1000}}},
      {"Return held into the menu", {{DIK_RETURN, 0, 1000}}},
      {"Up held in the menu", {{kKeyA, 0, 20}, {DIK_UP, 200, 1000}}},
      {"Down held in the menu", {{kKeyA, 0, 20}, {DIK_DOWN, 200, 1000}}},
  };
  uint32_t base = 0;
  for (const Case& c : cases) {
    for (const Press& p : c.presses) hold(p.key, base + p.from, base + p.until);
    hold(DIK_ESCAPE, base + 1200, base + 1220);
    hold(DIK_ESCAPE, base + 1400, base + 1420);
    EXPECT_EQ(choose(), kChoiceQuit) << c.wait;
    EXPECT_GE(elapsed(), base + 1200) << c.wait;
    // The menu reads the keyboard twice in a frame, and a wait may begin straight after.
    EXPECT_LE(screen.longestReadRun(), 3) << c.wait;
    base += 2000;
    screen.setClock(t0 + base);
  }
}

TEST_F(TitleTest, EscapeInTheMenuGoesBackToTheTitleWhereASecondEscapeQuits) {
  hold(kKeyA, 0, 20);
  hold(DIK_ESCAPE, 200, 220);
  hold(DIK_ESCAPE, 400, 420);
  EXPECT_EQ(choose(), kChoiceQuit);
  EXPECT_GE(elapsed(), 400u);
  EXPECT_EQ(highlighted(), 0);
}

TEST_F(TitleTest, UntouchedForThreeThousandFramesTheTitleStartsTheDemonstration) {
  EXPECT_EQ(choose(), kChoiceAttract);
  EXPECT_EQ(screen.framesPresented(), 3001);
  EXPECT_GE(elapsed(), 3001u * 14);
}

TEST_F(TitleTest, TheMenuFallsBackToTheTitle3001FramesAfterItOpenedWhateverIsPressed) {
  hold(kKeyA, 0, 20);
  // A press in the menu does not restart its count.
  hold(DIK_DOWN, 20000, 20020);
  EXPECT_EQ(choose(), kChoiceAttract);
  EXPECT_EQ(screen.framesPresented(), 1 + 3001 + 3001);
}

TEST_F(TitleTest, MusicPlaysWhileTheScreenIsUpAndFailuresEndIt) {
  music = {};
  ASSERT_TRUE(DMInit());
  testenv::writeBinary("music/title.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6});
  hold(DIK_ESCAPE, 50, 70);
  EXPECT_EQ(choose(), kChoiceQuit);
  std::vector<std::string> journal = screen.journal();
  auto played = std::find(journal.begin(), journal.end(), "music play 1 repeats 0");
  EXPECT_NE(played, journal.end());
  EXPECT_NE(std::find(played, journal.end(), "music stop"), journal.end());

  struct Case {
    const char* what;
    std::function<void()> breakIt;
    std::vector<std::string> log;
  } cases[] = {
      {"music",
       [] { std::filesystem::remove("music/title.mid"); },
       {"DMInit Returned:", "Create Segment Failed.", "music\\title.mid"}},
      {"font",
       [] { std::filesystem::remove("fonts/menufont.dat"); },
       {"could not find this font file.", "No font dogg."}},
      {"picture",
       [] { std::filesystem::remove("interface/attract/titlescreen.bmp"); },
       {"attract mode update failed."}},
      {"keyboard",
       [this] { screen.faults.keyboardRead = DIERR_INPUTLOST; },
       {DIResultName(DIERR_INPUTLOST)}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("VTLerrorlog.txt");
    testenv::writeBinary("music/title.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6});
    writeMenuFont();
    writeSolidBmp("interface/attract/titlescreen.bmp", 800, 600, kPictureColour);
    c.breakIt();
    EXPECT_FALSE(TitleMenu()) << c.what;
    EXPECT_EQ(logLines(), c.log) << c.what;
  }
}

TEST_F(TitleTest, TheWindowClosedWithCodeZeroEndsTheProgram) {
  screen.postQuit(0, t0 + 100);
  EXPECT_FALSE(TitleMenu());
  EXPECT_TRUE(logLines().empty());
}

// O, which the menu otherwise ignores, opens the online screen; an O that opened the menu from
// the title picture is let go first and only opens the menu.
TEST_F(TitleTest, OPressedInTheMenuChoosesTheOnlineScreen) {
  hold(DIK_O, 0, 100);
  hold(DIK_DOWN, 300, 320);
  hold(DIK_O, 500, 520);
  EXPECT_EQ(choose(), kChoiceOnline);
  EXPECT_GE(elapsed(), 500u);
  EXPECT_LE(elapsed(), 600u);
}

// R opens the replay browser on the same terms: an R that opened the menu only opens it.
TEST_F(TitleTest, RPressedInTheMenuChoosesTheReplayBrowser) {
  hold(DIK_R, 0, 100);
  hold(DIK_DOWN, 300, 320);
  hold(DIK_R, 500, 520);
  EXPECT_EQ(choose(), kChoiceReplays);
  EXPECT_GE(elapsed(), 500u);
  EXPECT_LE(elapsed(), 600u);
}
