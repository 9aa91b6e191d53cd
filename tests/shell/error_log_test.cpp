// The error log's line format and the result-name loggers.
#include "shell/error_log.h"

#include <sys/stat.h>

#include "support/test_env.h"

using testenv::logLines;
using testenv::logText;

// Each test calls one of the loggers and then compares the whole log, read back through logText or
// logLines, so an extra line fails as surely as a missing one. LogError's reports carry a fixed
// prefix, while the result loggers write the bare name. The exact comparisons need every test to
// begin with no log left over.
class ErrorLogTest : public GameTest {};

TEST_F(ErrorLogTest, CreatesTheFileWithOneExactLineAndAppendsAfterIt) {
  LogError("DDInit Failed!");
  EXPECT_EQ(logText(), "Reported from Vantorel:  DDInit Failed!\n");
  LogError("second run");
  EXPECT_EQ(logText(),
            "Reported from Vantorel:  DDInit Failed!\nReported from Vantorel:  second run\n");
}

// The logger adds its own line break without looking for one at the end of the text, so this
// report ends in two breaks.
TEST_F(ErrorLogTest, TextEndingInALineBreakLeavesAnEmptyLine) {
  LogError("Invalid Character List\n");
  LogError("after");
  EXPECT_EQ(logText(),
            "Reported from Vantorel:  Invalid Character List\n\nReported from Vantorel:  after\n");
}

TEST_F(ErrorLogTest, UnwritableLogLosesTheReportQuietly) {
  if (::geteuid() == 0) {
    // Root writes through permissions: make the log name a folder instead.
    ::mkdir("VTLerrorlog.txt", 0755);
  } else {
    ::chmod(".", 0555);
  }
  // The call has to return normally although the log cannot be opened. The folder's mode is put
  // back before the log is read, so later steps can write there again.
  LogError("lost");
  ::chmod(".", 0755);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ErrorLogTest, DrawResultsLogTheirNameOrNothingAndAlwaysGiveFalse) {
  // Names are compared exactly as logged, including the full stop that ends only the first of
  // them.
  struct Case {
    HResult code;
    const char* logged;  // nullptr: nothing
  } cases[] = {
      {0x887601C2, "DDERR_SURFACELOST."},
      {0x88760005, "DDERR_ALREADYINITIALIZED"},
      {0x80004001, "DDERR_UNSUPPORTED"},
      {0x80070057, "DDERR_INVALIDPARAMS"},
      {0x88760230, "DDERR_XALIGN"},
      {0x887602A8, "DDERR_NOTPAGELOCKED"},
      {0, nullptr},
      {0x887600B5, nullptr},  // defined by the device but not named by the game
      {0xFFFFFFFF, nullptr},
  };
  for (const Case& c : cases) {
    // Starting each case without a log means the lines read back belong to this code alone.
    std::remove("VTLerrorlog.txt");
    EXPECT_FALSE(LogDDResult(c.code));
    std::vector<std::string> lines = logLines();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty()) << std::hex << c.code;
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.logged}) << std::hex << c.code;
    }
  }
  EXPECT_EQ(DDResultNameCount(), 100);
}

TEST_F(ErrorLogTest, InputAndSoundResultsAlwaysLogALine) {
  LogDIResult(0x80070057);
  LogDIResult(0x80004005);
  LogDIResult(0x8000000A);
  LogDSResult(0x80070057);
  LogDSResult(0x887800AA);
  // Zero gets the fallback line here, whereas LogDDResult stays silent for it.
  LogDSResult(0);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"DIERR_INVALIDPARAMS", "Unknown Error",
                                                  "E_PENDING", "DSERR_INVALIDPARAM.",
                                                  "DSERR_UNINITIALIZED.",
                                                  "Unknown Direct Sound Error."}));
}

TEST_F(ErrorLogTest, SystemErrorShowsTheReasonInABoxAndLogsNothing) {
  // ShowSystemError takes no argument, so the reason must come from what the failed registration
  // left in the backend. The ASSERT makes sure that failure has happened first.
  backend.faults.registerClass = true;
  backend.faults.registerClassReason = "Class already exists.";
  ASSERT_FALSE(backend.registerWindowClass("VTL"));
  ShowSystemError();
  EXPECT_EQ(backend.messageBoxes(), std::vector<std::string>{"Error: Class already exists."});
  EXPECT_TRUE(logLines().empty());
}
