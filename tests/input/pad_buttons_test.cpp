// The pads' fighting buttons: the pad files, good and damaged, and the buttons applied to a
// joystick's readings.
#include "input/pad_buttons.h"

#include <array>
#include <filesystem>

#include "input/frame_input.h"
#include "input/keyboard.h"
#include "support/test_env.h"

using testenv::logLines;
using testenv::writeFile;

namespace {

using Buttons = std::array<int32_t, kPadActions>;

Buttons buttonsOf(const PadButtons& pad) {
  Buttons b;
  for (int a = 0; a < kPadActions; ++a) b[size_t(a)] = pad.button[a];
  return b;
}

using testenv::readAll;

}  // namespace

class PadButtonsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    input = {};
    ASSERT_TRUE(DIInit());
  }
  void TearDown() override {
    // Later tests play with pads nobody set up.
    for (const char* f : kPadFiles) std::filesystem::remove(f);
    LoadPadButtons();
    GameTest::TearDown();
  }
  // The six action flags ReadSideInput gives while joystick pad holds buttons.
  uint8_t flagsWhileHeld(int32_t pad, uint32_t buttons) {
    platform::JoystickReading r;
    r.buttons = buttons;
    const uint32_t t = backend.tickCount();
    backend.holdJoystick(uint32_t(pad - 1), r, t, t + 5);
    const int32_t noKeys[kKeyBindings] = {};
    const SideInput in = ReadSideInput(noKeys, pad);
    backend.releaseJoystick(uint32_t(pad - 1), t + 5);
    backend.setClock(t + 10);
    return in.joy_buttons;
  }
};

TEST_F(PadButtonsTest, FilesGoodAndDamaged) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    Buttons buttons;
    size_t logged;
  } cases[] = {
      {"missing", nullptr, {1, 2, 3, 4, 5, 6}, 0},
      {"empty", "", {1, 2, 3, 4, 5, 6}, 0},
      {"as written",
       "fist 3\nfoot 4\nkishot 1\npowerup 2\ntravel 8\nflickstep 7\n",
       {3, 4, 1, 2, 8, 7},
       0},
      {"any order, blanks, carriage returns, no last line break",
       "  flickstep\t12\r\n\nfist 32\r\nfoot 2 \ntravel 5\nkishot 3\npowerup 4",
       {32, 2, 3, 4, 5, 12},
       0},
      {"one line: the rest keep their own buttons", "travel 9\n", {1, 2, 3, 4, 9, 6}, 0},
      {"one line takes another's button: that one has none", "fist 2\n", {2, 0, 3, 4, 5, 6}, 1},
      {"out of range and junk numbers",
       "fist 0\nfoot 33\nkishot -1\npowerup 4x\ntravel 999999999999\nflickstep 0x6\n",
       {1, 2, 3, 4, 5, 6},
       6},
      {"duplicates: the first stands", "fist 5\ntravel 5\nfist 6\nfoot 7\n", {5, 7, 3, 4, 0, 6}, 3},
      {"unknown names, three words, one word",
       "punch 1\nFist 2\nfoot 2 3\nkishot\n=end=\n",
       {1, 2, 3, 4, 5, 6},
       5},
      {"binary junk", "\x01\x02\xff\xfe fist 3\n\x7f", {1, 2, 3, 4, 5, 6}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("pad1.cfg");
    if (c.text != nullptr) writeFile("pad1.cfg", c.text);
    std::filesystem::remove("VTLerrorlog.txt");
    EXPECT_EQ(buttonsOf(ReadPadButtons("pad1.cfg")), c.buttons);
    EXPECT_EQ(logLines().size(), c.logged);
  }
  std::filesystem::remove("VTLerrorlog.txt");
  writeFile("pad1.cfg", "foot 2 3\n");
  ReadPadButtons("pad1.cfg");
  EXPECT_EQ(logLines(),
            std::vector<std::string>{"pad1.cfg line 1 is not an action and a button; skipped."});
}

TEST_F(PadButtonsTest, AFileTooLongOrALineTooLongIsRefusedWithoutHarm) {
  writeFile("pad1.cfg", std::string(10000, 'x') + "\nfist 3\n");
  EXPECT_EQ(buttonsOf(ReadPadButtons("pad1.cfg")), (Buttons{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(logLines().size(), 1u);
  std::filesystem::remove("VTLerrorlog.txt");
  // A line longer than any pad file line is cut, so it is junk, and the next line still reads.
  writeFile("pad1.cfg", "fist " + std::string(3000, '7') + "\nfoot 9\n");
  EXPECT_EQ(buttonsOf(ReadPadButtons("pad1.cfg")), (Buttons{1, 9, 3, 4, 5, 6}));
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(PadButtonsTest, WrittenFilesReadBackTheSame) {
  const PadButtons pad = {{6, 5, 4, 3, 2, 1}};
  ASSERT_TRUE(WritePadButtons("pad2.cfg", pad));
  EXPECT_EQ(buttonsOf(ReadPadButtons("pad2.cfg")), (Buttons{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(readAll("pad2.cfg"), "fist 6\nfoot 5\nkishot 4\npowerup 3\ntravel 2\nflickstep 1\n");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PadButtonsTest, APadNobodySetUpPlaysItsButtonsInOrderAsBefore) {
  LoadPadButtons();
  for (int32_t pad : {1, 2}) {
    for (uint32_t buttons = 0; buttons < 64; ++buttons)
      ASSERT_EQ(flagsWhileHeld(pad, buttons), buttons) << pad;
    // Buttons past the sixth play nothing.
    EXPECT_EQ(flagsWhileHeld(pad, 0xFFFFFFC0u), 0);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(PadButtonsTest, APadFileReassignsOnlyItsOwnPad) {
  writeFile("pad1.cfg", "fist 8\nfoot 1\nkishot 2\npowerup 32\ntravel 6\nflickstep 5\n");
  LoadPadButtons();
  struct Case {
    uint32_t buttons;
    uint8_t pad1;
    uint8_t pad2;
  } cases[] = {
      {1u << 7, 0x01, 0x00},                // button 8: Fist on pad 1, nothing on pad 2
      {1u << 0, 0x02, 0x01},                // button 1: Foot on pad 1, Fist on pad 2
      {1u << 31, 0x08, 0x00},               // button 32: Ki Powerup
      {(1u << 4) | (1u << 5), 0x30, 0x30},  // buttons 5 and 6 swapped: both together alike
      {1u << 4, 0x20, 0x10},
      {1u << 2, 0x00, 0x04},  // button 3 plays nothing on pad 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flagsWhileHeld(1, c.buttons), c.pad1) << std::hex << c.buttons;
    EXPECT_EQ(flagsWhileHeld(2, c.buttons), c.pad2) << std::hex << c.buttons;
  }
  // The direction is read as ever: a pad file changes buttons only.
  platform::JoystickReading r;
  r.x = 0;
  r.y = 0;
  backend.holdJoystick(0, r, backend.tickCount(), backend.tickCount() + 5);
  const int32_t noKeys[kKeyBindings] = {};
  EXPECT_EQ(ReadSideInput(noKeys, 1).joy_direction, kJoyUpLeft);
}
