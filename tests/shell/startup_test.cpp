// The program's start-up order, its failure lines and exit statuses, and shut-down.
#include "shell/program.h"

#include <algorithm>
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "support/test_env.h"

using testenv::logLines;

// Runs the program's entry points against a headless backend and judges them by what they leave
// behind: the backend's journal of calls, its message boxes, the log file and the returned status.
// The helpers supply the smallest character list that lets start-up get past its roster.
class StartupTest : public GameTest {
 protected:
  void writeRoster() {
    // The list names its one entry with a backslash while the file is created with a forward
    // slash, so reading "Kael" back also depends on the backslash being taken as a separator.
    testenv::writeFile("clist.cfg", "1\nwarriors\\kael.id\n");
    testenv::writeFile("warriors/kael.id", "!name Kael !race 1 !port kael.bmp =end=\n");
  }
  // Matches a whole journal entry exactly and says nothing about where it stands; order is checked
  // by comparing the journal itself.
  bool journalHas(const std::string& call) {
    const auto& j = backend.journal();
    return std::find(j.begin(), j.end(), call) != j.end();
  }
};

TEST_F(StartupTest, RunsEveryStepInOrderAndShutsTheDisplayDown) {
  writeRoster();
  EXPECT_EQ(WinMain(), 0);
  // The whole journal is compared, so an added, missing or moved call fails here, not just a
  // failed step.
  EXPECT_EQ(backend.journal(),
            (std::vector<std::string>{"class VTL", "window Vantorel", "keyboard", "sound", "music",
                                      "display", "mode 320x200", "restore mode", "close display",
                                      "music stop"}));
  EXPECT_TRUE(std::filesystem::exists("player1.key"));
  EXPECT_TRUE(std::filesystem::exists("player2.key"));
  EXPECT_FALSE(backend.cursorShown());
  EXPECT_EQ(backend.timers(), std::vector<uint32_t>{33});
  EXPECT_EQ(roster.count, 1);
  EXPECT_STREQ(roster.entries[0].name, "Kael");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(StartupTest, EachFailingStepLogsItsLinesAndEndsOrCarriesOn) {
  using Faults = platform::HeadlessBackend::Faults;
  struct Case {
    const char* what;
    // Sets one fault on the case's own backend. The lambdas capture nothing, which is what lets
    // them convert to a plain function pointer.
    void (*fault)(Faults&);
    std::vector<std::string> lines;
    int status;
    const char* lastCall;  // the last start-up call the program made
  } cases[] = {
      {"class", [](Faults& f) { f.registerClass = true; },
       {"Register Class Failed!", "WinInit Failed!"}, 1, "class VTL"},
      {"window", [](Faults& f) { f.createWindow = true; }, {"WinInit Failed!"}, 1,
       "window Vantorel"},
      {"keyboard", [](Faults& f) { f.keyboard = 0x8007001E; },
       {"DIERR_INPUTLOST", "No Keyboard Dogg."}, 1, "keyboard"},
      {"sound", [](Faults& f) { f.sound = 0x88780078; },
       {"DSInit Returned:", "DirectSoundCreate Failed.", "DSERR_NODRIVER.", "DSInit Failed.",
        "Sound System Disabled."},
       0, "music stop"},
      {"music", [](Faults& f) { f.music = true; },
       {"DMInit Returned:", "Performance::Init Failed.", "DMInit Failed.",
        "Music System Disabled."},
       0, "close display"},
      {"display", [](Faults& f) { f.openDisplay = DDERR_NODIRECTDRAWHW; },
       {"DDERR_NODIRECTDRAWHW", "DDInit Failed!"}, 1, "display"},
      {"mode", [](Faults& f) { f.displayMode = DDERR_UNSUPPORTEDMODE; },
       {"DDERR_UNSUPPORTEDMODE", "DDInit Failed!"}, 1, "close display"},
      {"surfaces", [](Faults& f) { f.primarySurface = DDERR_OUTOFMEMORY; },
       {"DDCreateSurfaces Failed!"}, 1, "mode 320x200"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log file outlives a run; without removing it, a case would also read the lines of the
    // cases before it.
    std::remove("VTLerrorlog.txt");
    platform::HeadlessBackend fresh;
    platform::installBackend(&fresh);
    // The cases that carry on need a roster to reach status 0; without one they would end with 1
    // for a different reason.
    writeRoster();
    c.fault(fresh.faults);
    EXPECT_EQ(WinMain(), c.status);
    EXPECT_EQ(logLines(), c.lines);
    // Where the status is 0 the last call belongs to shut-down: with sound failing it is still
    // "music stop", but with music disabled the journal ends one step earlier, at "close display".
    EXPECT_EQ(fresh.journal().back(), c.lastCall);
    EXPECT_EQ(fresh.messageBoxes().size(), std::string(c.what) == "class" ? 1u : 0u);
    // Some failures return with the display still open, as "surfaces" does after "mode 320x200".
    // This closes it while the case's backend is still installed, and after the journal has been
    // checked.
    DDShutdown();
    // Must come before the end of the loop body, where the case's backend is destroyed.
    platform::installBackend(&backend);
  }
}

TEST_F(StartupTest, DisabledDevicesStayDisabled) {
  writeRoster();
  backend.faults.sound = 0x88780078;
  backend.faults.music = true;
  EXPECT_EQ(WinMain(), 0);
  // Read after the program has returned, so shut-down must leave both flags set too.
  EXPECT_TRUE(soundDisabled);
  EXPECT_TRUE(musicDisabled);
}

// Writes no roster, unlike the other start-up tests.
TEST_F(StartupTest, WithoutACharacterListTheProgramEndsAfterTheDisplayStarts) {
  EXPECT_EQ(WinMain(), 1);
  EXPECT_EQ(testenv::logText(),
            "Reported from Vantorel:  Could not open Character list.\n"
            "Reported from Vantorel:  Invalid Character List\n\n");
  EXPECT_TRUE(journalHas("mode 320x200"));
  EXPECT_FALSE(journalHas("restore mode"));  // ends without shutting anything down
}

// A replay the command line names that will not play: said in a message box (a player started
// from the desktop has no terminal) and in the log, with status 1.
TEST_F(StartupTest, ARefusedReplayIsShownInAMessageBoxAndLogged) {
  struct Case {
    const char* what;
    const char* file;
    const char* contents;  // null: no file at all
    const char* why;
  } cases[] = {
      {"missing", "gone.vrp", nullptr, "gone.vrp"},
      {"another version", "future.vrp", "VTLRPLY\0\xff\xff\xff\xff", "replay format version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("VTLerrorlog.txt");
    platform::HeadlessBackend fresh;
    platform::installBackend(&fresh);
    writeRoster();
    // The contents hold a zero byte, where strlen stops: it counts the 7 letters, and the 5 added
    // take in the zero and the four 0xff bytes, 12 in all.
    if (c.contents != nullptr)
      testenv::writeFile(c.file, std::string(c.contents, std::strlen(c.contents) + 5));
    EXPECT_EQ(WatchReplay(c.file), 1);
    ASSERT_EQ(fresh.messageBoxes().size(), 1u);
    const std::string box = fresh.messageBoxes()[0];
    EXPECT_EQ(box.rfind("Vantorel: cannot play the replay: ", 0), 0u) << box;
    EXPECT_NE(box.find(c.why), std::string::npos) << box;
    // The log holds the box's text without its leading "Vantorel: ", so its single line starts at
    // "cannot play the replay: ".
    EXPECT_EQ(logLines(), std::vector<std::string>{box.substr(std::strlen("Vantorel: "))});
    platform::installBackend(&backend);
  }
}
