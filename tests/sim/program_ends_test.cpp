// How the game ends and what it leaves: killed (SIGKILL) or hung up on (SIGHUP, the terminal
// closed) in the middle of key configuration, of training's saves or of a battle; started on a
// full disk; and the replay reader handed what is not a replay.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "input/key_files.h"
#include "platform/hang_up.h"
#include "platform/safe_file.h"
#include "replay/replay_file.h"
#include "sim/sim_run_fixture.h"
#include "support/small_disk.h"
#include "support/tap_script.h"
#include "training/training_tools.h"

namespace fs = std::filesystem;
using testenv::readAll;

namespace {

// The simulator in a child process, as the program runs (hang-ups taken as a closed window).
// The child gets `signal` (0: none) at its first keyboard read at or after tick `at`, or with
// atFrame, after that frame. The child's wait status.
int runChild(const std::vector<std::string>& args, int signal, uint32_t at,
             int32_t atFrame = 0) {
  const pid_t child = ::fork();
  if (child == 0) {
    platform::takeHangUps();
    sim::Options o;
    std::string error;
    if (!sim::ParseArguments(args, o, error)) ::_exit(100);
    o.prepare = [signal, at, atFrame](platform::HeadlessBackend& b) {
      if (atFrame > 0) return;
      b.onKeyboardRead = [signal, at, sent = false](uint32_t now) mutable {
        if (signal != 0 && !sent && now >= at) {
          sent = true;
          ::raise(signal);
        }
      };
    };
    o.afterFrame = [signal, atFrame](platform::HeadlessBackend&, int32_t frame) {
      if (atFrame > 0 && frame == atFrame) ::raise(signal);
    };
    sim::Outcome outcome;
    const bool ran = sim::Run(o, outcome, error);
    ::_exit(ran ? (outcome.status & 0x7F) : 101);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return status;
}

// From the title screen to Set Left Keys and ten keys, as a player presses them: the Return
// that opens the key configuration goes down at 1700 ms, the keys at 2100 ms and every 400 ms
// after; the last is let go at 5800 ms.
std::string keyConfigScript() {
  testenv::MenuPresses script;
  for (const char* key : {"RETURN", "UP", "RETURN", "RETURN"}) script.press(key);
  for (const char* key : {"X", "E", "D", "S", "2", "1", "4", "3", "6", "5"}) script.press(key);
  script.press("ESCAPE");
  return script.text;
}
constexpr const char* kOldKeys = " 12 2D 1F 20 2 3 4 5 6 7";
constexpr const char* kNewKeys = " 2D 12 20 1F 3 2 5 4 7 6";

bool endedBy(int status, int signal) {
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

}  // namespace

using ProgramEndsTest = SimRunTest;

// A kill or a hang-up at any point of the key configuration before its tenth key leaves the
// bindings the player had, whole; a hang-up ends the program as a closed window does. Run to the
// end, the configuration writes all ten.
TEST_F(ProgramEndsTest, KeyConfigurationCutShortLeavesTheOldKeys) {
  testenv::writeFile("keys.txt", keyConfigScript());
  const std::vector<std::string> args = {"--keys", "keys.txt", "--max-frames", "600", "--program"};
  for (const int signal : {SIGKILL, SIGHUP}) {
    for (uint32_t at = 1750; at <= 5500; at += 250) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " at " + std::to_string(at) + " ms");
      testenv::writeFile("player1.key", kOldKeys);
      const int status = runChild(args, signal, at);
      if (signal == SIGKILL) {
        EXPECT_TRUE(endedBy(status, SIGKILL));
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      EXPECT_EQ(readAll("player1.key"), kOldKeys);
    }
  }
  testenv::writeFile("player1.key", kOldKeys);
  EXPECT_TRUE(WIFEXITED(runChild(args, 0, 0)));
  EXPECT_EQ(readAll("player1.key"), kNewKeys);
}

// Killed, or hung up on, again and again while training saves its switches (each save slowed to
// last a while), the settings file is always one whole version of them; hung up on, training
// ends as at a closed window.
TEST_F(ProgramEndsTest, AKillOrHangUpWhileTrainingSavesLeavesAWholeFile) {
  std::string script;
  for (int f = 60; f < 1200; f += 30)
    script += "@" + std::to_string(f) + " F1 down\n@" + std::to_string(f + 2) + " F1 up\n";
  testenv::writeFile("keys.txt", script);
  TrainingSettings start;
  start.boxes = true;
  ASSERT_TRUE(WriteTrainingSettings("training.cfg", start));
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    const int signal = round % 3 == 2 ? SIGHUP : SIGKILL;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + strsignal(signal));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::takeHangUps();
      platform::setSlowSaves(8, 2);
      sim::Options o;
      std::string error;
      sim::ParseArguments({"--keys", "keys.txt", "--max-frames", "1300", "--training", "0", "1"}, o,
                          error);
      sim::Outcome outcome;
      sim::Run(o, outcome, error);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
    ::kill(child, signal);
    int status = -1;
    // A hang-up ends the run at its next look at the window's messages: soon, but not at once.
    for (int wait = 0; wait < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the run went on after the hang-up";
    }
    if (signal == SIGHUP) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string text = readAll("training.cfg");
    ASSERT_TRUE(WriteTrainingSettings("again.cfg", ReadTrainingSettings("training.cfg")));
    ASSERT_EQ(text, readAll("again.cfg")) << "a file cut short";
  }
}

// Hung up on in the middle of a battle, the game ends it as a closed window does: the battle's
// replay is written and plays back to its checksums.
TEST_F(ProgramEndsTest, AHangUpInABattleWritesItsReplay) {
  const int status = runChild(
      {"--record", "r.vrp", "--seed", "5", "--max-frames", "21000", "--battle", "2", "4", "0"},
      SIGHUP, 0, 300);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  Replay recorded;
  std::string error;
  const std::string bytes = readAll("r.vrp");
  ASSERT_TRUE(DecodeReplay({bytes.begin(), bytes.end()}, recorded, error)) << error;
  EXPECT_EQ(recorded.frames, 300u) << "cut off where the hang-up came";
  const sim::Outcome again = run({"--replay", "r.vrp"});
  EXPECT_EQ(again.status, 0) << again.summary;
}

// The first start on a full disk cannot write the key files: it says so, and both sides play
// with the default keys (the scripted player walks in and lands blows). With the disk freed,
// the next start writes them.
TEST_F(ProgramEndsTest, AFirstStartOnAFullDiskStillAnswersTheKeys) {
  testenv::SmallDisk disk((folder / "disk").string(), 64 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.why();
  for (const fs::directory_entry& e : fs::directory_iterator(testenv::kitDataDir()))
    fs::create_symlink(e.path(), fs::path(disk.folder()) / e.path().filename());
  disk.fill();
  const std::vector<std::string> fight = {"--data",     disk.folder(), "--player", "walk-punch",
                                          "--seed",     "3",           "--battle", "2",
                                          "5",          "1",           "--max-frames", "3000"};
  const sim::Outcome full = run(fight);
  EXPECT_FALSE(fs::exists(disk.folder() + "/player1.key"));
  EXPECT_LT(full.life2, 300) << "the player's blows landed";
  disk.free();
  const sim::Outcome freed = run(fight);
  EXPECT_EQ(readAll(disk.folder() + "/player1.key"), kDefaultKeys[0]);
  EXPECT_EQ(readAll(disk.folder() + "/player2.key"), kDefaultKeys[1]);
  EXPECT_EQ(freed.life2, full.life2) << "the same fight, with the keys from the file";
}

// What the replay reader is handed that is no replay it can check: refused with a message of
// printable text, without waiting on a pipe.
TEST_F(ProgramEndsTest, TheReplayReaderRefusesWhatItCannotCheck) {
  ASSERT_EQ(::mkfifo("pipe.vrp", 0600), 0);
  fs::create_directory("folder.vrp");
  Replay crafted;
  crafted.header.character1 = 0;
  crafted.header.character2 = 1;
  crafted.header.manifest = {{"chars/\x1b]0;owned\x07\x1b[2J", 1}};
  for (int i = 0; i < 120; ++i) crafted.Add(FrameInput{});
  crafted.checks = {{60, 1}, {120, 2}};
  testenv::writeBinary("control.vrp", EncodeReplay(crafted));
  crafted.header.manifest.clear();
  crafted.checks.clear();
  testenv::writeBinary("unchecked.vrp", EncodeReplay(crafted));
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"pipe.vrp", "is a named pipe, not a replay"},
      {"folder.vrp", "is a folder, not a replay"},
      {"control.vrp", "chars/\\x1B]0;owned\\x07\\x1B[2J missing"},
      {"unchecked.vrp", "holds no checksums"},
      {"gone\x1b[31m.vrp", "gone\\x1B[31m.vrp\": No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const sim::Outcome read = run({"--replay", c.file});
    EXPECT_EQ(read.status, sim::kStatusReplayRefused);
    EXPECT_NE(read.summary.find(c.says), std::string::npos) << read.summary;
    for (const char ch : read.summary) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << int(ch);
  }
}
