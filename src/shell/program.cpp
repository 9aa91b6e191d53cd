// Start-up, the mode loop and shut-down.
#include "shell/program.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "audio/music.h"
#include "audio/sound.h"
#include "content/roster.h"
#include "frontend/title_menu.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "replay/replay_play.h"
#include "replay/replay_record.h"
#include "shell/error_log.h"
#include "shell/game_screens.h"
#include "shell/random.h"

// Runs the game from start-up through the title menu and the modes it chooses to shut-down.
// WinMain and ContinueToTitle share one mode loop, while WatchReplay plays a single replay between
// the same start-up and shut-down steps. Modes hand fighters on through character1 and character2,
// and the screens themselves are replaceable functions held in screens. While a quit is pending,
// the title gives false and select and battle give 0, so nested mode loops unwind without opening
// another screen.
int32_t menuChoice = 0;
int32_t character1 = 0;
int32_t character2 = 0;
ProgramHandles handles = {};
Screens screens;
const char* currentScreen = "none";
std::vector<std::string> contentMessageShown;
bool seedFromClock = true;

namespace {

constexpr uint32_t kTimerId = 1;
constexpr uint32_t kTimerMs = 33;

int32_t randomCharacter() {
  // GameRand is never negative, so this gives 0 to 7; a draw of 17 gives 1. Index 8 is never
  // drawn.
  return GameRand() % 8;
}

// The screen a tool tracing the run sees, for as long as it runs.
class ScreenName {
 public:
  // Only the pointer is kept, so the name must outlive the scope; string literals do. Saving the
  // previous name lets nested scopes restore in reverse order.
  explicit ScreenName(const char* name) : previous_(currentScreen) { currentScreen = name; }
  ~ScreenName() { currentScreen = previous_; }
  ScreenName(const ScreenName&) = delete;
  ScreenName& operator=(const ScreenName&) = delete;

 private:
  const char* previous_;
};

bool titleMenu() {
  // A window closed in the screen before starts no other: the program ends.
  if (QuitPending()) return false;
  ScreenName name("title");
  return screens.titleMenu && screens.titleMenu();
}

bool optionsMenu() {
  ScreenName name("options");
  // An unset options screen counts as success, because false makes the mode loop end with a
  // failure status.
  return !screens.optionsMenu || screens.optionsMenu();
}

int32_t characterSelect(int32_t humans, int32_t skipPresentation) {
  // Callers read 0 as backed out, which takes them out of their loops.
  if (QuitPending()) return 0;
  ScreenName name("select");
  return screens.characterSelect ? screens.characterSelect(humans, skipPresentation) : 0;
}

int32_t runBattle(int32_t first, int32_t second, int32_t humans) {
  if (QuitPending()) return 0;
  ScreenName name("battle");
  return screens.runBattle ? screens.runBattle(first, second, humans) : 0;
}

void runTraining() {
  if (QuitPending()) return;
  ScreenName name("training");
  if (screens.runTraining) screens.runTraining(character1, character2, 3);
}

void onlineMenu() {
  if (QuitPending() || !screens.onlineMenu) return;
  ScreenName name("online");
  screens.onlineMenu();
}

void attractDemonstration() {
  character1 = randomCharacter();
  character2 = randomCharacter();
  characterSelect(0, 0);
  runBattle(character1, character2, 0);
}

void training() {
  while (characterSelect(1, 1) != 0) runTraining();
}

// The winner stays on; the loser is replaced until a battle gives 0.
void demonstration() {
  character1 = randomCharacter();
  character2 = randomCharacter();
  int32_t result;
  do {
    characterSelect(0, 0);
    result = runBattle(character1, character2, 0);
    // With fighters 2 and 5, a result of 1 keeps 2 and redraws 5. The draw is not compared with
    // the winner, so both sides may get the same index.
    if (result == 1) character2 = randomCharacter();
    if (result == 2) character1 = randomCharacter();
  } while (result != 0);
}

void replayBrowser() {
  if (QuitPending() || !screens.replayBrowser) return;
  ScreenName name("replays");
  screens.replayBrowser();
}

// The mode a chosen entry's battles are recorded as, for as long as it runs.
class RecordedMode {
 public:
  // Choices without a case here, such as training, keep the mode already set.
  explicit RecordedMode(int32_t choice) : previous_(replaySettings.mode) {
    switch (choice) {
      case kChoiceAttract:
      case kChoiceDemonstration:
        replaySettings.mode = ReplayMode::Demonstration;
        break;
      case kChoiceExhibition:
        replaySettings.mode = ReplayMode::Exhibition;
        break;
      case kChoiceTournament:
        replaySettings.mode = ReplayMode::Tournament;
        break;
      case kChoiceOnline:
        replaySettings.mode = ReplayMode::Online;
        break;
      default:
        break;
    }
  }
  ~RecordedMode() { replaySettings.mode = previous_; }
  RecordedMode(const RecordedMode&) = delete;
  RecordedMode& operator=(const RecordedMode&) = delete;

 private:
  ReplayMode previous_;
};

// Runs the title menu and the chosen modes; false when the options screen failed.
bool modeLoop() {
  for (;;) {
    if (!titleMenu()) return true;
    // Made after the title menu has set menuChoice and destroyed at the end of each pass, or on
    // return, so the previous mode is back before the next title menu.
    const RecordedMode recorded(menuChoice);
    switch (menuChoice) {
      case -1:
        return true;
      case 0:
        attractDemonstration();
        break;
      case 1:
        if (!optionsMenu()) return false;
        break;
      case 2:
        training();
        break;
      case 3:
        demonstration();
        break;
      case 4:
        RunExhibition();
        break;
      case 5:
        RunTournament();
        break;
      case kChoiceOnline:
        onlineMenu();
        break;
      case kChoiceReplays:
        replayBrowser();
        break;
      default:
        break;
    }
  }
}

void clearHandles() {
  handles = {};
  display.device = nullptr;
  display.primary = nullptr;
  display.back = nullptr;
}

}  // namespace

bool WinInit() {
  platform::Backend& b = platform::backend();
  if (!b.registerWindowClass("VTL")) {
    ShowSystemError();
    LogError("Register Class Failed!");
    return false;
  }
  handles.window = b.createWindow("VTL", "Vantorel");
  return handles.window != 0;
}

int WinMain() {
  // The clock counts whole seconds, so two starts within one second draw the same sequence.
  // Seeding comes before the mode loop makes its first draws.
  if (seedFromClock) SeedGameRandom(unsigned(std::time(nullptr)));
  if (!StartUp()) return kExitFailure;
  if (!modeLoop()) return kExitFailure;
  ShutDown();
  return kExitNormal;
}

void ShutDown() {
  DDShutdown();
  DMShutdown();
}

int ContinueToTitle() {
  if (!modeLoop()) return kExitFailure;
  ShutDown();
  return kExitNormal;
}

int WatchReplay(const std::string& path) {
  if (!StartUp(false)) return kExitFailure;
  Replay replay;
  std::string error;
  ReplayOutcome outcome;
  // The && keeps a replay that failed to load from being run.
  bool ok =
      LoadReplay(path, replay, error) && RunReplay(replay, {true, true}, fights, outcome, error);
  // Done for success and failure alike, before the message box of a failure is shown.
  ShutDown();
  if (!ok) {
    ReportFailure("cannot play the replay: " + error);
    return kExitFailure;
  }
  if (!outcome.reproduced)
    std::fprintf(stderr, "vantorel: the replay went another way from frame %u\n", outcome.firstBad);
  return outcome.exitCode;
}

bool StartUp(bool writeKeyFiles) {
  clearHandles();
  if (!WinInit()) {
    LogError("WinInit Failed!");
    return false;
  }
  if (!DIInit()) {
    LogError("No Keyboard Dogg.");
    return false;
  }
  // Sound and music are optional: their failures are logged and start-up goes on, whereas the
  // other checked steps end it.
  if (!DSInit()) {
    LogError("DSInit Failed.");
    LogError("Sound System Disabled.");
  }
  if (!DMInit()) {
    LogError("DMInit Failed.");
    LogError("Music System Disabled.");
  }
  // Needs the window that WinInit made, so it cannot move above that step.
  if (!DDInit(handles.window)) {
    LogError("DDInit Failed!");
    return false;
  }
  if (ReadRoster() == 0) {
    LogError("Invalid Character List\n");
    return false;
  }
  if (!DDCreateSurfaces()) {
    LogError("DDCreateSurfaces Failed!");
    return false;
  }
  platform::backend().showCursor(false);
  handles.timer = platform::backend().setTimer(handles.window, kTimerId, kTimerMs);
  // Last, so a start-up that fails earlier writes no key files.
  if (writeKeyFiles) WriteDefaultKeys();
  return true;
}

// The humans code is 1 or 2 for the one side played by a person and 3 for both. Two players return
// to the select screen after each decided battle; a single player meets new random opponents until
// a loss or a 0.
void RunExhibition() {
  int32_t humans = characterSelect(1, 0);
  while (humans != 0) {
    int32_t result = runBattle(character1, character2, humans);
    if (result == 0) return;
    if (humans == 3) {
      humans = characterSelect(3, 0);
      continue;
    }
    // Past this line the result equals humans, so the redraws below replace only the opponent.
    // With humans 1, a result of 1 redraws character2.
    if (result != humans) return;
    if (result == 1) character2 = randomCharacter();
    if (result == 2) character1 = randomCharacter();
    if (character1 != 8 && character2 != 8) characterSelect(0, 0);
  }
}

// The single player meets four opponents in index order, then index 8. A lost battle leads back to
// the select screen, and backing out there ends the tournament. Two-player battles can be fought
// in between without touching the progress, since ownPick, wins and nextOpponent stay as they
// were.
void RunTournament() {
  int32_t humans = 1;
  int32_t lastResult = 1;
  int32_t ownPick = -1;
  int32_t previousPick = -1;
  int32_t nextOpponent = 0;
  int32_t wins = 0;
  for (;;) {
    previousPick = ownPick;
    // After a battle that gave 0, selection starts again with code 1; otherwise it keeps the last
    // code.
    humans = characterSelect(lastResult == 0 ? 1 : humans, 1);
    if (humans == 0) return;
    if (humans == 3) {
      lastResult = runBattle(character1, character2, 3);
      continue;
    }
    ownPick = humans == 1 ? character1 : character2;
    // Progress restarts only when the pick changes. Pick 2 meets 4, 5, 6 and 7; after losing to 6,
    // choosing 2 again resumes at 6 with two wins, while choosing 5 starts over at 0.
    if (ownPick != previousPick) {
      nextOpponent = (ownPick < 4 || ownPick == 8) ? 4 : 0;
      wins = 0;
    }
    bool lost = false;
    while (wins < 4) {
      if (humans == 1) character2 = nextOpponent;
      if (humans == 2) character1 = nextOpponent;
      if (character1 != 8 && character2 != 8) characterSelect(0, 0);
      lastResult = runBattle(character1, character2, humans);
      // A result of 0 counts as lost too, so a pending quit reaches the select call above and ends
      // the loop.
      if (lastResult != humans) {
        lost = true;
        break;
      }
      ++wins;
      ++nextOpponent;
    }
    if (lost) continue;
    // Reached only with four wins. This last battle's result is not used: the tournament ends
    // either way.
    if (humans == 1) character2 = 8;
    if (humans == 2) character1 = 8;
    runBattle(character1, character2, humans);
    return;
  }
}
