// Animation files: rows, frame lines and their letters, Escape, and damaged files.
#include "content/animation.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "content/reader_test_env.h"

using testenv::logLines;
using testenv::writeFile;

namespace {

// A table whose every field holds a mark, so what the reader leaves alone shows.
std::unique_ptr<AnimationTable> dirtyTable() {
  // The table holds hundreds of rows with 200 steps each, so it goes on the heap rather than the
  // stack.
  auto table = std::make_unique<AnimationTable>();
  for (AnimationRow& row : table->animations) {
    std::fill(std::begin(row.steps), std::end(row.steps), 77);
    row.last = 9;
    row.defined = 9;
    row.next = 9;
  }
  // These marks come back in the expected frames below: 99 for damage, 'q' for the reaction, 95
  // for control and 94 for the shot count mean that the reader did not set the field.
  for (FrameRecord& frame : table->frames)
    frame = {99, 98, 97, 96, 'q', 95, 'h', 'v', 'E', 'o', 94, 'k'};
  return table;
}

// Field by field: the padding between the fields is not part of a frame.
std::string describe(const FrameRecord& f) {
  // The brackets make a letter visible that is a space or a line break, as some frame lines below
  // produce.
  return std::to_string(f.damage) + " " + std::to_string(f.dx) + " " + std::to_string(f.dy) + " " +
         std::to_string(f.sprite) + " [" + f.reaction + "] " + std::to_string(f.control) + " [" +
         f.hit_class + f.vulnerable + f.event + f.orientation + "] " +
         std::to_string(f.shot_count) + " [" + f.shot_kind + "]";
}

bool load(AnimationTable& table, const char* path) {
  return Get_Ani(table.animations, table.frames, path);
}

}  // namespace

class AnimationTest : public ReaderTest {};

TEST_F(AnimationTest, RowsGiveTheirLastFrameAndTheAnimationThatFollows) {
  writeFile("rows.ani", "3 10 11 1 -1\n5 20 21 22 7 -1\n0 4 0 -1\n-1\n-1\n");
  auto table = dirtyTable();
  ASSERT_TRUE(load(*table, "rows.ani"));
  // Row 5 holds 20 21 22 7 -1: the value before -1 is the next row, 7, and the last frame is at
  // position 2. The -1 is stored too, and the 77 after it shows that nothing more was written.
  // Rows that the file lacks get last 0, defined 0 and next 1, but keep their old steps.
  struct Case {
    int a;
    int32_t last, defined, next;
    std::vector<int32_t> steps;  // the first values of steps
  } cases[] = {
      {3, 1, 1, 1, {10, 11, 1, -1, 77}},   {5, 2, 1, 7, {20, 21, 22, 7, -1, 77}},
      {0, 0, 1, 0, {4, 0, -1, 77}},        {4, 0, 0, 1, {77}},
      {kMaxAnimations - 1, 0, 0, 1, {77}},
  };
  for (const Case& c : cases) {
    const AnimationRow& row = table->animations[c.a];
    EXPECT_EQ(row.last, c.last) << c.a;
    EXPECT_EQ(row.defined, c.defined) << c.a;
    EXPECT_EQ(row.next, c.next) << c.a;
    EXPECT_EQ(std::vector<int32_t>(row.steps, row.steps + c.steps.size()), c.steps) << c.a;
  }

  // The longest row that fits: 199 values from 0 to 198 and the -1 fill all 200 steps. The last
  // frame is then at position 197 and the next row is 198.
  std::string longest = "699";
  for (int i = 0; i < kRowValues - 1; ++i) longest += " " + std::to_string(i);
  writeFile("long.ani", longest + " -1 -1 -1");
  ASSERT_TRUE(load(*table, "long.ani"));
  const AnimationRow& row = table->animations[kMaxAnimations - 1];
  EXPECT_EQ(row.last, kRowValues - 3);
  EXPECT_EQ(row.next, kRowValues - 2);
  EXPECT_EQ(row.steps[kRowValues - 1], -1);
  // The same table was loaded twice, so row 3 of the first file must no longer count as defined.
  EXPECT_EQ(table->animations[3].defined, 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AnimationTest, FrameLinesReadTheirLettersTouching) {
  // After the sprite and the offsets come the event, for A and H a hit class, then orientation,
  // vulnerability and control. A hit class other than x brings a reaction letter and a damage:
  // "AhCNo 25 1" gives h, C and 25, while "AxHx 0" has neither. An F line copies its control to
  // the shot count and its orientation to the shot kind. White space is skipped before the event
  // only; after it a blank is a letter like any other. A small a is not an attack.
  struct Case {
    const char* line;  // after the frame number 1
    FrameRecord frame;
  } cases[] = {
      {"5 2 -3 MNo 1", {99, 2, -3, 5, 'q', 1, 'x', 'o', 'M', 'N', 94, 'k'}},
      {"6 0 0 AxHx 0", {99, 0, 0, 6, 'q', 0, 'x', 'x', 'A', 'H', 94, 'k'}},
      {"6 0 0 HxNo 4", {99, 0, 0, 6, 'q', 4, 'x', 'o', 'H', 'N', 94, 'k'}},
      {"7 4 0 AhCNo 25 1", {25, 4, 0, 7, 'C', 1, 'h', 'o', 'A', 'N', 94, 'k'}},
      {"8 0 0 HLcVx -10 0", {-10, 0, 0, 8, 'c', 0, 'L', 'x', 'H', 'V', 94, 'k'}},
      {"9 1 1 FBo 3", {99, 1, 1, 9, 'q', 3, 'x', 'o', 'F', 'B', 3, 'B'}},
      {"9 1 1 FAo 3", {99, 1, 1, 9, 'q', 3, 'x', 'o', 'F', 'A', 3, 'A'}},
      {"9 0 0 \n\t M o 1", {99, 0, 0, 9, 'q', 1, 'x', 'o', 'M', ' ', 94, 'k'}},
      {"9 0 0 M\nx 1", {99, 0, 0, 9, 'q', 1, 'x', 'x', 'M', '\n', 94, 'k'}},
      {"9 0 0 Aa No 5 1", {5, 0, 0, 9, ' ', 1, 'a', 'o', 'A', 'N', 94, 'k'}},
      {"9 0 0 A  Hx 6 1", {6, 0, 0, 9, ' ', 1, ' ', 'x', 'A', 'H', 94, 'k'}},
      {"-1 0 0 MNx7", {99, 0, 0, -1, 'q', 7, 'x', 'x', 'M', 'N', 94, 'k'}},
      {"2 3 4 aNo 1", {99, 3, 4, 2, 'q', 1, 'x', 'o', 'a', 'N', 94, 'k'}},
  };
  for (const Case& c : cases) {
    // The first -1 ends row 0 and the second ends the rows; the line of the case then defines
    // frame 1.
    writeFile("f.ani", std::string("0 1 2 -1 -1\n1 ") + c.line + "\n-1");
    auto table = dirtyTable();
    ASSERT_TRUE(load(*table, "f.ani")) << c.line;
    EXPECT_EQ(describe(table->frames[1]), describe(c.frame)) << c.line;
    // Frame 2 has no line. The reader gives it sprite -1, event M and hit class x, and leaves the
    // other fields checked here as they were.
    const FrameRecord& other = table->frames[2];
    EXPECT_EQ(other.sprite, -1);
    EXPECT_EQ(other.event, 'M');
    EXPECT_EQ(other.hit_class, 'x');
    EXPECT_EQ(other.damage, 99);
    EXPECT_EQ(other.reaction, 'q');
    EXPECT_EQ(other.control, 95);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AnimationTest, AFrameListedTwiceTakesTheSecondLine) {
  writeFile("twice.ani",
            "0 1 1 -1 -1\n"
            "4 7 1 1 AhCNo 25 1\n"
            "4 8 2 2 MBo 0\n"
            "5 1 0 0 MNo 1\n"
            "5 9 3 3 HlZVx 30 1\n"
            "-1");
  // Frame 4 goes from a hit to a plain line and frame 5 the other way. What the second line does
  // not give stays from the first, so frame 4 keeps damage 25 and reaction C.
  auto table = dirtyTable();
  ASSERT_TRUE(load(*table, "twice.ani"));
  // The plain line has no hit class of its own: the frame no longer hits.
  FrameRecord plain = {25, 2, 2, 8, 'C', 0, 'x', 'o', 'M', 'B', 94, 'k'};
  FrameRecord hit = {30, 3, 3, 9, 'Z', 1, 'l', 'x', 'H', 'V', 94, 'k'};
  EXPECT_EQ(describe(table->frames[4]), describe(plain));
  EXPECT_EQ(describe(table->frames[5]), describe(hit));
}

TEST_F(AnimationTest, EscapeStopsOnlyTheAnimationPart) {
  // Polls: 3 in row 0 and 2 in row 1 (every value but the first), one after each animation
  // number that follows a row (1 and the final -1); none in the frame part.
  writeFile("e.ani",
            "0 1 2 0 -1\n1 3 0 -1\n-1\n"
            "1 0 0 0 MNo 1\n2 0 0 0 AhANo 5 1\n3 0 0 0 FNo 2\n-1");
  // In order: polls 1 to 3 in row 0, 4 after the number 1, 5 and 6 in row 1, and 7 after the final
  // -1.
  const int polls = 7;
  // The last round sets Escape for an eighth read that never comes, so that load must succeed.
  for (int read = 1; read <= polls + 1; ++read) {
    auto table = dirtyTable();
    escapeFromRead(read);
    EXPECT_EQ(load(*table, "e.ani"), read > polls) << read;
    EXPECT_EQ(readsSince(), std::min(read, polls)) << read;
    // Poll 4 comes before row 1 is begun. From poll 5 on the reader is inside the row, which by
    // then is marked as defined even if the load is stopped.
    EXPECT_EQ(table->animations[1].defined, read >= 5 ? 1 : 0) << read;
    // A stopped load never reaches the frames, so the mark 94 stays; a full one reads the 2 of the
    // F line.
    EXPECT_EQ(table->frames[3].shot_count, read > polls ? 2 : 94) << read;
  }
  // A load stopped by Escape returns false like a damaged file, but it is no fault and leaves no
  // line in the log.
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AnimationTest, DamagedFilesFailWithOneLine) {
  const std::string rows = "0 1 2 -1 -1\n";
  // Two hundred values leave no step for the closing -1. The text is tried with and without that
  // -1, and both must be called too long rather than ended early.
  std::string tooLong = "0";
  for (int i = 0; i < kRowValues; ++i) tooLong += " 5";
  // A row needs a frame and a next row, so "0 1 -1" is too short. In "AhCNo 1" the 1 is taken as
  // the damage and the control is missing. A number too large for 32 bits is held at 2147483647
  // and then refused as a frame.
  const DamagedFile cases[] = {
      {"", "bad.ani ended early."},
      {"0 1 2", "bad.ani ended early."},
      {"0 1 2 -1", "bad.ani ended early."},
      {"0 1 two -1 -1 -1", "bad.ani has text where a number belongs."},
      {"700 1 2 -1 -1 -1", "bad.ani names animation 700."},
      {"-2 1 2 -1 -1 -1", "bad.ani names animation -2."},
      {"0 1 -1 -1 -1", "bad.ani has an animation row shorter than two values."},
      {"0 -1 -1 -1", "bad.ani has an animation row shorter than two values."},
      {tooLong + " -1 -1 -1", "bad.ani has an animation row longer than 200 values."},
      {tooLong, "bad.ani has an animation row longer than 200 values."},
      {rows, "bad.ani ended early."},
      {rows + "700 1 0 0 MNo 1 -1", "bad.ani names frame 700."},
      {rows + "-5 1 0 0 MNo 1 -1", "bad.ani names frame -5."},
      {rows + "99999999999 1 0 0 MNo 1 -1", "bad.ani names frame 2147483647."},
      {rows + "5 1 0", "bad.ani ended early."},
      {rows + "5 1 0 0", "bad.ani ended early."},
      {rows + "5 1 0 0 MN", "bad.ani ended early."},
      {rows + "5 1 0 0 AhC", "bad.ani ended early."},
      {rows + "5 1 0 0 MNo", "bad.ani ended early."},
      {rows + "5 1 0 0 MNo 1", "bad.ani ended early."},
      {rows + "5 1 0 0 AhCNo 1", "bad.ani ended early."},
      {rows + "5 1 0 0 AhCNo x 1 -1", "bad.ani has text where a number belongs."},
      {rows + "5 1 zero 0 MNo 1 -1", "bad.ani has text where a number belongs."},
      {rows + "5 1 0 0 MNo 1 end", "bad.ani has text where a number belongs."},
  };
  for (const DamagedFile& c : cases) {
    // The log is removed before each load, so the comparison below proves exactly one line for
    // this file.
    std::remove("VTLerrorlog.txt");
    writeFile("bad.ani", c.text);
    auto table = dirtyTable();
    EXPECT_FALSE(load(*table, "bad.ani")) << c.text;
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line}) << c.text;
  }
  std::remove("VTLerrorlog.txt");
  auto table = dirtyTable();
  // A file that does not exist fails without a line, unlike one that is there and damaged.
  EXPECT_FALSE(load(*table, "absent.ani"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AnimationTest, EveryCutOfAGoodFileFails) {
  const std::string good =
      "3 10 11 1 -1\n7 12 3 -1\n-1\n"
      "10 4 1 -2 AhCNo 25 1\n11 5 0 0 MNx 0\n12 6 0 0 FBo 2\n-1";
  // Starts with the empty file and ends with the whole one, the only length that may load. Even
  // with one byte less the closing -1 is just a minus sign, so the end of the frames is not
  // reached.
  for (size_t cut = 0; cut <= good.size(); ++cut) {
    std::remove("VTLerrorlog.txt");
    writeFile("cut.ani", good.substr(0, cut));
    auto table = dirtyTable();
    EXPECT_EQ(load(*table, "cut.ani"), cut == good.size()) << cut;
    EXPECT_EQ(logLines().size(), cut == good.size() ? 0u : 1u) << cut;
  }
}
