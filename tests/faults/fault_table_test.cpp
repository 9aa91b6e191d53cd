// Injected failures, each run through the whole game on the kit's data: a device that will not
// start, a content file missing or damaged, the keyboard failing in a fight, the window closed
// on every screen. Each row says what the error log must hold afterwards and how the run ends;
// none may crash or hang.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "platform/result_codes.h"
#include "shell/program.h"
#include "sim.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using platform::HeadlessBackend;

namespace {

// Keys from the title picture: any key opens the menu on Tournament; Up wraps to Options.
constexpr const char* kToDemonstration =
    "300 A down\n320 A up\n600 DOWN down\n620 DOWN up\n800 DOWN down\n820 DOWN up\n"
    "1000 RETURN down\n1020 RETURN up\n";
// Up is pressed twice here: the first wraps from Tournament to Options, the second moves to the
// entry before it, and Return opens that one. Each key is released before the next goes down, so
// two presses of the same key stay separate.
constexpr const char* kToTraining =
    "300 A down\n320 A up\n600 UP down\n620 UP up\n800 UP down\n820 UP up\n"
    "1000 RETURN down\n1020 RETURN up\n";
// A single Up is enough, since it wraps straight to Options.
constexpr const char* kToOptions =
    "300 A down\n320 A up\n600 UP down\n620 UP up\n1000 RETURN down\n1020 RETURN up\n";

// The route settles three things in the test: the simulator's mode, the frame limit, and how
// describe() words the status. Status 0 on the Program route is an ordinary exit, while on the
// Battle route it belongs to a battle that ended or never began.
enum class Route {
  Program,  // the whole game from start-up, driven by keys; the run is closed at kProgramFrames
  Battle,   // start-up, then one computer battle of the first two fighters, stopped at 400 frames
};
// Rows on the Program route that neither fail early nor close the window themselves run to this
// limit, so it must leave time to reach the last screen they list.
constexpr int32_t kProgramFrames = 700;
// The keyboard row injects its fault at frame 200, so this limit must stay well above that for the
// battle to end by itself.
constexpr int32_t kBattleFrames = 400;

// The folder a row runs in: the kit's data linked in, with what the row changes copied first.
struct Kit {
  // Swaps a linked top-level entry for a copy, so that a change made below it does not reach the
  // kit's data through the link. For "chars/korrin/korrin.ani" the whole of "chars" is copied;
  // "clist.cfg" has no slash, so find() gives npos and the name is taken as it is. Once copied the
  // entry is no longer a link, so a second change in the same row keeps the first.
  static void ownTopEntry(const std::string& path) {
    std::string top = path.substr(0, path.find('/'));
    if (fs::is_symlink(top)) testenv::copyKitEntry(top);
  }
  // fs::remove returns false when there was nothing to delete, so a mistyped path fails the row
  // instead of running it with no fault injected. ASSERT_TRUE leaves this function alone, not the
  // test, and needs it to return void.
  static void remove(const std::string& path) {
    ownTopEntry(path);
    ASSERT_TRUE(fs::remove(path)) << path;
  }
  // The path need not exist beforehand: the result of fs::remove is ignored here, unlike in
  // remove() above.
  static void write(const std::string& path, const std::string& contents) {
    ownTopEntry(path);
    fs::remove(path);
    testenv::writeFile(path, contents);
  }
  // Keeps the first bytes of a file: a file cut short in the middle of writing.
  static void truncate(const std::string& path, uintmax_t bytes) {
    // The count must be below the file's real size, because resize_file pads a shorter file with
    // zeros instead of cutting it. A missing file makes it throw.
    ownTopEntry(path);
    fs::resize_file(path, bytes);
  }
};

// Rows are filled in by position, so a new member belongs at the end with a default, as `outcome`
// has, or every row must change. Either callback may be nullptr, which leaves the std::function
// empty.
struct FaultRow {
  const char* name;
  Route route;
  // Null means that no key file is written or passed on; an empty string still makes an empty one,
  // as the row closed on the title picture does.
  const char* keys;
  std::function<void(HeadlessBackend&)> inject;                  // before the run
  // Called once the frame's screen has been noted, so a screen on which the window is closed still
  // appears in `screens`.
  std::function<void(HeadlessBackend&, int32_t)> duringRun;      // after each flipped frame
  // Compared in order and in full. An empty string stands for an empty line in the log, as in the
  // row without a character list; an empty list with an empty `rest` demands an empty log.
  std::vector<std::string> log;  // the error log afterwards, line by line
  // After those lines: nothing (empty), anything ("*"), or this one line again and again.
  std::string rest;
  // On the Battle route 3 means the battle was still going when the frame limit stopped it, so a
  // fault the battle survives expects 3 and one that ends or prevents it expects 0.
  int status;                    // the program's exit status, or the battle's result
  // Names are parted by single spaces, and a run of frames on one screen gives one name. Empty
  // means that no frame was flipped at all.
  std::string screens;           // the screens that flipped frames, in turn
  // The README's words for the outcome, where the route's own would say less.
  const char* outcome = nullptr;
};

// A row changing files before the run.
std::function<void(HeadlessBackend&)> onDisk(std::function<void()> change) {
  // The change must be deferred like this: the table is built while the tests are being
  // registered, before SetUp has linked the kit's data into the folder. It runs when the simulator
  // calls `prepare`.
  return [change](HeadlessBackend&) { change(); };
}

// Closes the window once the named screen has flipped `after` frames.
std::function<void(HeadlessBackend&, int32_t)> closeOn(const char* screen, int after) {
  // The count sits behind a shared pointer because std::function copies its callable, and the
  // copies must go on with one count.
  auto seen = std::make_shared<int>(0);
  return [screen, after, seen](HeadlessBackend& b, int32_t) {
    // Frames of other screens do not count, since && stops before the increment. Testing for
    // equality posts the quit once: closeOn("title", 30) acts on the 30th title frame and not on
    // the 31st. Passing the current tick makes the quit due at once.
    if (std::string(currentScreen) == screen && ++*seen == after) b.postQuit(0, b.tickCount());
  };
}

// Closes the window at a virtual time, for waits that do not flip frames.
std::function<void(HeadlessBackend&)> closeAt(uint32_t ms) {
  // The quit is posted before the run begins, for a time still to come. That time must lie after
  // the keys that lead to the screen: the battle menu row presses Escape at 8000 and closes at
  // 8500.
  return [ms](HeadlessBackend& b) { b.postQuit(0, ms); };
}

std::function<void(HeadlessBackend&)> device(HResult HeadlessBackend::Faults::*field,
                                             HResult code) {
  return [field, code](HeadlessBackend& b) { b.faults.*field = code; };
}
// The counterpart for faults that are merely on or off and carry no code.
std::function<void(HeadlessBackend&)> deviceFlag(bool HeadlessBackend::Faults::*field) {
  return [field](HeadlessBackend& b) { b.faults.*field = true; };
}

// Built on the first call and kept for the whole process, so references to rows stay valid. A
// row's position is its test parameter and also its place in the README table, so adding, moving
// or rewording a row means pasting that table again.
const std::vector<FaultRow>& rows() {
  static const std::vector<FaultRow> table = {
      // Devices at start-up.
      {"window class refused",
       Route::Program,
       kToDemonstration,
       deviceFlag(&HeadlessBackend::Faults::registerClass),
       nullptr,
       {"Register Class Failed!", "WinInit Failed!"},
       "",
       1,
       ""},
      {"window not made",
       Route::Program,
       kToDemonstration,
       deviceFlag(&HeadlessBackend::Faults::createWindow),
       nullptr,
       {"WinInit Failed!"},
       "",
       1,
       ""},
      {"keyboard will not open",
       Route::Program,
       kToDemonstration,
       device(&HeadlessBackend::Faults::keyboard, DIERR_NOTINITIALIZED),
       nullptr,
       {"DIERR_NOTINITIALIZED", "No Keyboard Dogg."},
       "",
       1,
       ""},
      {"no sound device",
       Route::Program,
       kToDemonstration,
       device(&HeadlessBackend::Faults::sound, DSERR_NODRIVER),
       nullptr,
       {"DSInit Returned:", "DirectSoundCreate Failed.", "DSERR_NODRIVER.", "DSInit Failed.",
        "Sound System Disabled."},
       "",
       0,
       "title select battle"},
      {"no music device",
       Route::Program,
       kToDemonstration,
       deviceFlag(&HeadlessBackend::Faults::music),
       nullptr,
       {"DMInit Returned:", "Performance::Init Failed.", "DMInit Failed.",
        "Music System Disabled."},
       "",
       0,
       "title select battle"},
      {"display will not open",
       Route::Program,
       kToDemonstration,
       device(&HeadlessBackend::Faults::openDisplay, DDERR_NODIRECTDRAWHW),
       nullptr,
       {"DDERR_NODIRECTDRAWHW", "DDInit Failed!"},
       "",
       1,
       ""},
      {"display mode refused",
       Route::Program,
       kToDemonstration,
       device(&HeadlessBackend::Faults::displayMode, DDERR_UNSUPPORTEDMODE),
       nullptr,
       {"DDERR_UNSUPPORTEDMODE", "DDInit Failed!"},
       "",
       1,
       ""},
      {"no front surface",
       Route::Program,
       kToDemonstration,
       device(&HeadlessBackend::Faults::primarySurface, DDERR_OUTOFMEMORY),
       nullptr,
       {"DDCreateSurfaces Failed!"},
       "",
       1,
       ""},
      {"sound buffers refused",
       Route::Program,
       kToDemonstration,
       device(&HeadlessBackend::Faults::createSound, DSERR_BADFORMAT),
       nullptr,
       {"DSLoadWave Returned:", "Could not create sound buffer:", "cselect\\kselect.wav"},
       "*",
       0,
       "title select battle"},
      {"music will not play",
       Route::Program,
       kToDemonstration,
       deviceFlag(&HeadlessBackend::Faults::playMusic),
       nullptr,
       {"DMInit Returned:", "Play Segment Failed."},
       "",
       0,
       ""},

      // Content of the screens.
      {"character list missing",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::remove("clist.cfg"); }),
       nullptr,
       {"Could not open Character list.", "Invalid Character List", ""},
       "",
       1,
       ""},
      {"menu font missing",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::remove("fonts/menufont.dat"); }),
       nullptr,
       {"could not find this font file.", "No font dogg."},
       "",
       0,
       ""},
      {"a menu font letter missing",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::remove("fonts/menu/a.bmp"); }),
       nullptr,
       {"No font dogg."},
       "",
       0,
       ""},
      {"title picture missing",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::remove("interface/attract/titlescreen.bmp"); }),
       nullptr,
       {"attract mode update failed."},
       "",
       0,
       ""},
      {"title music damaged",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::write("music/title.mid", "MThd"); }),
       nullptr,
       {},
       "",
       0,
       "title select battle"},
      {"character select picture missing",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::remove("cselect/boxes.bmp"); }),
       nullptr,
       {"boxes.bmp"},
       "",
       0,
       "title refused battle"},
      {"character select voice damaged",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::truncate("cselect/kselect.wav", 30); }),
       nullptr,
       {"DSLoadWave Returned:", "Could not read fmt_ chunk of:", "cselect\\kselect.wav"},
       "",
       0,
       "title select battle"},
      {"player one's key file damaged",
       Route::Program,
       kToDemonstration,
       onDisk([] { Kit::write("player1.key", " 12 2D zz"); }),
       nullptr,
       {},
       "",
       0,
       "title select battle"},
      {"head-up display picture missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("face/kibar.bmp"); }),
       nullptr,
       {"Failed to get kibar surf.", "face init failed!"},
       "",
       0,
       ""},
      {"effects sheet missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("effects/effects.dat"); }),
       nullptr,
       {},
       "",
       3,
       "battle"},
      {"effects animation damaged",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::write("effects/effects.mov", "1 2 3"); }),
       nullptr,
       {"effects\\effects.mov ended early."},
       "",
       3,
       "battle"},
      {"stage picture missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("stages/vessa.bmp"); }),
       nullptr,
       {"Could not get bg hbm", "could not get bg surf"},
       "",
       3,
       "battle"},
      // Vessa's piece, the second fighter's, is the one the battle plays.
      {"battle music missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("music/battle2.mid"); }),
       nullptr,
       {"DMInit Returned:", "Create Segment Failed.", "music\\battle2.mid"},
       "",
       0,
       "refused",
       "the battle returns 0 at once; the file and why are on screen"},

      // A fighter's files (the first fighter, Korrin, who has two forms above his base).
      {"identity file missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("chars/korrin/korrin.id"); }),
       nullptr,
       {"Get .ID Returned:", "Couldn't open .ID file.", "chars\\korrin\\korrin.id",
        "Get .ID Returned:", "Couldn't open .ID file.", "chars\\korrin\\korrin.id",
        "Warrior Get_Id Failed!", "warrior1 get_data failed!"},
       "",
       0,
       "refused"},
      {"sprite sheet damaged",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::truncate("chars/korrin/korrin.dat", 40); }),
       nullptr,
       {"chars\\korrin\\korrin.dat ended early.", "Warrior Get_Dat Failed!",
        "chars\\korrin\\korrin.dat", "warrior1 get_data failed!"},
       "",
       0,
       "refused"},
      {"a sprite picture missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("chars/korrin/form0/0.bmp"); }),
       nullptr,
       {"Korrin: sprite 0 shows chars\\korrin\\form0\\0.bmp, which did not load."},
       "",
       3,
       "battle"},
      {"animation file damaged",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::truncate("chars/korrin/korrin.ani", 60); }),
       nullptr,
       {"chars\\korrin\\korrin.ani ended early.", "Warrior::Get_Ani Failed!",
        "chars\\korrin\\korrin.ani", "warrior1 get_data failed!"},
       "",
       0,
       "refused"},
      {"attack file damaged",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::write("chars/korrin/korrin.atk", "=special= x"); }),
       nullptr,
       {"chars\\korrin\\korrin.atk ended early.", "Warrior::Get_Atk Failed!",
        "chars\\korrin\\korrin.atk", "warrior1 get_data failed!"},
       "",
       0,
       "refused"},
      {"VTL file missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("chars/korrin/korrin.vtl"); }),
       nullptr,
       {"Get VTL failed.", "chars\\korrin\\korrin.vtl", "warrior1 get_data failed!"},
       "",
       0,
       "refused"},
      {"sound list damaged",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::truncate("chars/korrin/korrin.sfx", 20); }),
       nullptr,
       {"chars\\korrin\\korrin.sfx ended early.", "Warrior::Get_SFX failed:",
        "chars\\korrin\\korrin.sfx", "warrior1 get_data failed!"},
       "",
       0,
       "refused"},
      {"a wave missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("chars/korrin/sounds/guard.wav"); }),
       nullptr,
       {"DSLoadWave Returned:", "Couldn't open the WAV file:", "chars\\korrin\\sounds\\guard.wav",
        "Failed to load sound.", "chars\\korrin\\sounds\\guard.wav"},
       "",
       3,
       "battle"},
      {"forms list damaged",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::write("chars/korrin/korrin.frm", "2\nchars\\korrin\\korrin1.dat"); }),
       nullptr,
       {"chars\\korrin\\korrin.frm ended early."},
       "",
       3,
       "battle"},
      {"a form's sprite sheet missing",
       Route::Battle,
       nullptr,
       onDisk([] { Kit::remove("chars/korrin/korrin2.dat"); }),
       nullptr,
       {"Warrior Get_Dat Failed!", "chars\\korrin\\korrin2.dat"},
       "",
       3,
       "battle"},

      // The keyboard failing in a fight.
      {"keyboard lost in a fight",
       Route::Battle,
       nullptr,
       nullptr,
       [](HeadlessBackend& b, int32_t frame) {
         // The row never clears the fault, so it stays set after this frame. The expected status
         // is 0, not 3: the battle must end by itself before its 400 frames are up.
         if (frame == 200) b.faults.keyboardRead = DIERR_INPUTLOST;
       },
       {"DIERR_INPUTLOST", "Keyboard Fault.", "Keyboard Fault."},
       "",
       0,
       "battle"},

      // The window closed on every screen.
      {"closed on the title picture",
       Route::Program,
       "",
       nullptr,
       closeOn("title", 30),
       {},
       "",
       0,
       "title"},
      {"closed on the title menu",
       Route::Program,
       "300 A down\n320 A up\n",
       nullptr,
       closeOn("title", 60),
       {},
       "",
       0,
       "title"},
      {"closed on character select",
       Route::Program,
       kToDemonstration,
       nullptr,
       closeOn("select", 30),
       {},
       "",
       0,
       "title select"},
      {"closed in a battle",
       Route::Program,
       kToDemonstration,
       nullptr,
       closeOn("battle", 200),
       {},
       "",
       0,
       "title select battle"},
      {"closed in the battle menu",
       Route::Program,
       "300 A down\n320 A up\n600 DOWN down\n620 DOWN up\n800 DOWN down\n820 DOWN up\n"
       "1000 RETURN down\n1020 RETURN up\n8000 ESCAPE down\n",
       closeAt(8500),
       nullptr,
       {},
       "",
       0,
       "title select battle"},
      {"closed in training",
       Route::Program,
       kToTraining,
       nullptr,
       closeOn("training", 100),
       {},
       "",
       0,
       "title select training"},
      {"closed on the options screen",
       Route::Program,
       kToOptions,
       nullptr,
       closeOn("options", 30),
       {},
       "",
       0,
       "title options"},
      {"closed during key configuration",
       Route::Program,
       "300 A down\n320 A up\n600 UP down\n620 UP up\n1000 RETURN down\n1020 RETURN up\n"
       "1500 RETURN down\n1520 RETURN up\n",
       closeAt(2500),
       nullptr,
       {},
       "",
       0,
       "title options"},
  };
  return table;
}

// The parameter is an index into rows(), not a row, which keeps it cheap to copy and lets the name
// generator look up the same entry.
class FaultTableTest : public GameTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // The links must be in place before the test body runs, because the row's `inject` edits them.
  // Without kit data the test is skipped, not failed; GTEST_SKIP in SetUp passes over the body,
  // but TearDown still runs.
  void SetUp() override {
    GameTest::SetUp();
    platform::installBackend(nullptr);  // the run installs its own
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
  }
  // The fixture's backend goes back in before the base class tears down, mirroring SetUp, which
  // took it out after the base class had set up.
  void TearDown() override {
    platform::installBackend(&backend);  // the run took its own away
    GameTest::TearDown();
  }
};

// Turns the row into simulator options, runs them to the end, then judges the log, the status and
// the screens. The checks are EXPECTs, so one run reports all the differences it has.
TEST_P(FaultTableTest, FailsCleanlyAndSaysWhy) {
  const FaultRow& row = rows()[GetParam()];
  sim::Options o;
  o.seed = 5;
  o.mode = row.route == Route::Program ? sim::Mode::Program : sim::Mode::Battle;
  // Fighter 0 is Korrin, whose files the rows damage, and fighter 1 is Vessa, whose stage and
  // music they remove. Changing either number would leave those faults unused.
  o.character1 = 0;
  o.character2 = 1;
  o.maxFrames = row.route == Route::Program ? kProgramFrames : kBattleFrames;
  // Tests for null and not for emptiness, so that an empty script is still handed over.
  if (row.keys != nullptr) {
    testenv::writeFile("keys.txt", row.keys);
    o.keys = "keys.txt";
  }
  o.prepare = row.inject;
  std::string screens;
  // Captures by reference, which holds because `screens` and `row` outlive the call to sim::Run.
  o.afterFrame = [&](HeadlessBackend& b, int32_t frame) {
    std::string now = currentScreen;
    // Adds a name when it differs from the last one. With "title select", rfind finds the space
    // and "select" is compared; with "title" alone it gives npos, and npos + 1 wraps to 0, so the
    // whole string is compared. This needs screen names without spaces.
    if (screens.empty() || screens.substr(screens.rfind(' ') + 1) != now)
      screens += (screens.empty() ? "" : " ") + now;
    if (row.duringRun) row.duringRun(b, frame);
  };
  sim::Outcome outcome;
  std::string error;
  sim::Run(o, outcome, error);
  std::vector<std::string> log = testenv::logLines();
  // The min keeps the range inside a log shorter than expected; the comparison below then fails
  // and prints both lists.
  std::vector<std::string> head(log.begin(), log.begin() + std::min(log.size(), row.log.size()));
  EXPECT_EQ(head, row.log) << row.name;
  // With no `rest`, the count must match exactly, which catches extra lines that the comparison of
  // the first ones cannot see. Otherwise at least one further line is required.
  if (row.rest.empty()) {
    EXPECT_EQ(log.size(), row.log.size()) << row.name << ": " << testenv::logText();
  } else {
    EXPECT_GT(log.size(), row.log.size()) << row.name;
    // For "*" the condition is false from the start, so the further lines are counted but not
    // compared.
    for (size_t i = row.log.size(); i < log.size() && row.rest != "*"; ++i)
      EXPECT_EQ(log[i], row.rest) << i;
  }
  EXPECT_EQ(outcome.status, row.status) << row.name;
  EXPECT_EQ(screens, row.screens) << row.name;
  // Ended by the fault or by the close, not by the frame limit running out elsewhere.
  EXPECT_LE(outcome.frames, o.maxFrames + 1) << row.name;
}

// The README's fault table, made from the rows: what was injected, the log, the outcome.
std::string describe(const FaultRow& row) {
  std::string log;
  // An empty log line is spelled out, because a pair of backticks with nothing between them would
  // not show as code in Markdown.
  for (const std::string& line : row.log)
    log += (log.empty() ? "" : "<br>") + ("`" + (line.empty() ? std::string("(empty line)") : line) + "`");
  // The wording speaks of waves because the row for refused sound buffers is the one that uses
  // "*". Another such row would get the same words.
  if (row.rest == "*") log += "<br>and a line for each further wave";
  else if (!row.rest.empty()) log += "<br>`" + row.rest + "` again and again";
  if (log.empty()) log = "(none)";
  std::string screens;
  // Turns "title select battle" into "title → select → battle".
  for (char c : row.screens) screens += c == ' ' ? std::string(" → ") : std::string(1, c);
  std::string outcome;
  // The order of the cases matters: a row's own words win over everything, and status 3 is looked
  // at only for battles.
  if (row.outcome != nullptr) {
    outcome = row.outcome;
  } else if (row.route == Route::Program) {
    if (screens.empty())
      outcome = "the program ends before any screen, status " + std::to_string(row.status);
    else
      outcome = screens + " until the window is closed, status " + std::to_string(row.status);
  } else if (row.status == 3) {
    outcome = "the battle goes on";
  } else {
    // Status alone cannot tell these apart, so the screens do: none for the missing head-up
    // display picture, "refused" for a fighter's damaged file, "battle" for the lost keyboard.
    outcome = screens.empty()        ? "the battle does not start"
              : screens == "refused" ? "the battle does not start; the file and why are on screen"
                                     : "the battle ends";
  }
  // Made a std::string so that the + below joins text; a literal and a const char* cannot be
  // added.
  std::string name = row.name;
  return "| " + name + " | " + log + " | " + outcome + " |\n";
}

// Looks for the whole table as one unbroken piece of text, so a changed space, a reordered row or
// a line in between fails it. On failure it prints the table ready to paste.
TEST(FaultTable, TheReadmeShowsEveryRow) {
  std::string table = "| injected | error log | outcome |\n|---|---|---|\n";
  for (const FaultRow& row : rows()) table += describe(row);
  std::ifstream in(VANTOREL_SOURCE_DIR "/README.md");
  ASSERT_TRUE(in) << "README.md not found";
  // The extra parentheses round the first iterator keep the compiler from reading this as a
  // function declaration.
  std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(readme.find(table), std::string::npos) << "paste this table into README.md:\n" << table;
}

// Range leaves out its end, giving 0 to size - 1. The size is asked for at registration, so the
// table is built before any fixture exists and its rows may hold deferred actions but must not
// carry them out. size_t(0) matches the fixture's parameter type.
INSTANTIATE_TEST_SUITE_P(Rows, FaultTableTest, ::testing::Range(size_t(0), rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = rows()[info.param].name;
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // needs them to be unique, so two rows must differ in more than
                           // punctuation. "a form's sprite sheet missing" becomes
                           // "a_form_s_sprite_sheet_missing".
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
