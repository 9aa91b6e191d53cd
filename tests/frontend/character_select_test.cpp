// Character select, driven by scripted keys on small hand-made pictures, each in a colour of its
// own so a frame tells what was drawn where.
#include "frontend/character_select.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "battle/content_message.h"
#include "content/roster.h"
#include "frontend_fixture.h"
#include "input/key_files.h"
#include "shell/content_failure.h"
#include "shell/error_log.h"
#include "shell/program.h"
#include "shell/random.h"
#include "support/tap_script.h"

using namespace frontend_test;
using testenv::logLines;

namespace {

// Frames hold 16-bit pixels, so these colours must stay distinct after conversion as well; a new
// one must not fall together with another.
constexpr uint32_t kBackground = 0x101010;
constexpr uint32_t kPanel1 = 0x2020A0;
constexpr uint32_t kPanel2 = 0xA02020;
constexpr uint32_t kBoxes = 0x404040;
constexpr uint32_t kMarker1 = 0x00FFFF;
constexpr uint32_t kMarker2 = 0xFFFF00;
// Portraits treat this colour as transparent, so the background shows wherever it stands in the
// picture.
constexpr uint32_t kKeyRed = 0xFF0000;
// Only green changes with the character, from 40 for character 0 to 200 for character 8. Steps of
// 20 are wide enough to survive the loss of low bits in a 16-bit pixel.
constexpr uint32_t portraitColour(int k) {
  return uint32_t(40 + 20 * k) << 8 | 0xC8;
}
constexpr uint32_t nameColour(int k) {
  return 0xC80000 | uint32_t(40 + 20 * k) << 8;
}

// Player two's keys as the default key file gives them.
constexpr uint8_t kP2Left = 0xCB;
constexpr uint8_t kP2Right = 0xCD;
constexpr uint8_t kP2Down = 0xD0;
// The four codes are DirectInput's for the left, right and down arrows and Insert.
constexpr uint8_t kP2Fist = 0xD2;

// The slide-in takes 64 frames; picking has surely begun by then.
constexpr uint32_t kPicking = 1200;

// One letter for each box in grid order, used to build the names of the name pictures and voices.
// The hidden character 8 has no letter and so neither file.
const char* const kLetters = "kvtgrfcb";

std::vector<uint8_t> makeWave(uint32_t ms) {
  uint32_t bytes = ms * 8;  // 8000 one-byte samples a second
  // The header takes 44 bytes, and 0x80 is silence in unsigned 8-bit samples.
  std::vector<uint8_t> w(44 + bytes, 0x80);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w[at + i] = uint8_t(v >> (8 * i));
  };
  std::memcpy(&w[0], "RIFF", 4);
  // The RIFF size counts everything after its own field: 100 ms gives 800 data bytes and a value
  // of 836.
  put(4, 36 + bytes, 4);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, 1, 2);
  put(24, 8000, 4);
  put(28, 8000, 4);
  put(32, 1, 2);
  put(34, 8, 2);
  std::memcpy(&w[36], "data", 4);
  put(40, bytes, 4);
  return w;
}

}  // namespace

// Writes a full set of pictures, nine portraits and the default keys, so each test only scripts
// keys and the clock, runs CharacterSelect, and then reads the last frame and the character
// globals.
class SelectTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    WriteDefaultKeys();
    writeSolidBmp("cselect/bg.bmp", 800, 600, kBackground);
    writeSolidBmp("cselect/1pbg.bmp", 20, 20, kPanel1);
    writeSolidBmp("cselect/2pbg.bmp", 20, 20, kPanel2);
    writeSolidBmp("cselect/boxes.bmp", 477, 238, kBoxes);
    writeSolidBmp("cselect/1p.bmp", 20, 20, kMarker1);
    writeSolidBmp("cselect/2p.bmp", 20, 20, kMarker2);
    // Eight characters sit in the grid and the ninth, index 8, is the hidden one. It gets a
    // portrait but no name picture.
    roster.count = 9;
    for (int k = 0; k < 9; ++k) {
      if (k < 8)
        writeSolidBmp(std::string("cselect/") + kLetters[k] + "name.bmp", 30, 10, nameColour(k));
      // Portraits are 40 by 41: the left half is the key colour.
      std::vector<uint32_t> rows;
      for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 40; ++x) rows.push_back(x < 20 ? kKeyRed : portraitColour(k));
      std::string path = "portraits/p" + std::to_string(k) + ".bmp";
      testenv::writeBinary(path, testenv::makeBmp24(40, 41, rows));
      std::snprintf(roster.entries[k].portPath, sizeof roster.entries[k].portPath,
                    "portraits\\p%d.bmp", k);
    }
    // A fixed seed makes the computer's picks the same in each run.
    SeedGameRandom(11);
  }
  // Whatever way a test leaves the screen, each roster portrait must have been released by then.
  void TearDown() override {
    // The roster outlives a screen in the game; here every test starts with a fresh one.
    for (RosterEntry& e : roster.entries) EXPECT_EQ(e.portrait.surface, nullptr);
    FrontendTest::TearDown();
  }
  bool at(int32_t x, int32_t y, uint32_t colour) { return frame().at(x, y) == pixel(colour); }
  // The portrait a side shows in the last frame, -1 for none.
  int32_t portraitShown(int side) {
    // Portraits are 40 wide at the screen edges. Side 1's opaque half is columns 20 to 39 and side
    // 2's, being mirrored, 760 to 779, so both sample points hit the opaque part.
    int32_t x = side == 0 ? 30 : 770;
    for (int k = 0; k < 9; ++k)
      if (at(x, 300, portraitColour(k))) return k;
    return -1;
  }
  bool panelShown(int side) { return at(side == 0 ? 10 : 540, 30, side == 0 ? kPanel1 : kPanel2); }
  bool anywhere(uint32_t colour) {
    for (uint16_t p : frame().pixels)
      if (p == pixel(colour)) return true;
    return false;
  }
  // Which markers are on box 2 in the last frame: 1, 2, or 3 for both.
  int32_t markersOnBox2() {
    // Boxes lie 120 pixels apart, which puts box 2 at x 390. Player two's marker is sampled 20
    // rows below player one's.
    return (at(390, 298, kMarker1) ? 1 : 0) | (at(390, 318, kMarker2) ? 2 : 0);
  }
};

TEST_F(SelectTest, CursorsMoveOnTheGridAndReachTheHiddenCharacterFromTheLastBox) {
  struct Case {
    // The grid has four columns, so Left and Right step by 1, Up and Down by 4. Two Downs go 0, 4,
    // 8 and reach the hidden character. Going below 0 lands on 7, not 8, and going past 8 lands on
    // 0. F1 jumps straight to 8.
    std::vector<uint8_t> presses;  // player one's, 100 ms apart
    int32_t pick;
  } cases[] = {
      {{}, 0},
      {{kKeyS}, 7},                       // Left from box 0
      {{kKeyE}, 7},                       // Up from box 0
      {{kKeyD, kKeyD, kKeyD, kKeyD}, 4},  // Right from box 3
      {{kKeyX, kKeyD}, 5},                // Down, then Right
      {{kKeyS, kKeyD}, 8},                // Right from box 7
      {{kKeyX, kKeyX}, 8},                // Down from box 4
      {{DIK_F1, kKeyS}, 7},               // from the hidden character: Left
      {{DIK_F1, kKeyE}, 4},               // Up
      {{DIK_F1, kKeyD}, 0},               // Right
      {{DIK_F1, kKeyX}, 0},               // Down
  };
  uint32_t base = 0;
  for (const Case& c : cases) {
    pressInTurn(c.presses, base + kPicking, 100);
    // Return goes down one step after the last press and is up again 2100 ms into the case, well
    // before the next case starts at 3000.
    hold(DIK_RETURN, base + kPicking + 100 * uint32_t(c.presses.size()), base + kPicking + 900);
    // The first argument and the result use 1 for player one, 2 for player two and 3 for both. A
    // second argument of 1 leaves out the presentation.
    EXPECT_EQ(CharacterSelect(1, 1), 1) << c.pick;
    EXPECT_EQ(character1, c.pick) << c.presses.size();
    EXPECT_GE(character2, 0);
    // The computer's side draws from the eight grid characters and must not land on the hidden
    // one.
    EXPECT_LT(character2, 8);
    base += 3000;
    screen.setClock(t0 + base);
  }
  EXPECT_TRUE(logLines().empty());
}

// A quick player: Up, Down, Left and Right tapped at random moments, 3 to 150 ms each, at up to
// eight taps a second. Every tap moves the cursor once, in its own frame, and the Escape after
// them backs out.
TEST_F(SelectTest, EveryTapMovesTheCursorOnceHoweverShortAndWheneverItComes) {
  int32_t box = -1;
  int moves = 0;
  screen.onFrame = [&](const platform::Frame&) {
    if (!at(300, 555, kBoxes)) return;  // the box panel is not in its place yet
    int32_t now = kHiddenCharacter;     // no marker
    for (int32_t c = 0; c < 8; ++c)
      if (at(142 + 120 * (c % 4) + 8, 295 + 120 * (c / 4) + 3, kMarker1)) now = c;
    if (box >= 0 && now != box) ++moves;
    box = now;
  };
  struct Case {
    uint32_t perSecond;
    int taps;
  } cases[] = {{2, 10}, {4, 20}, {8, 32}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const uint32_t start = screen.tickCount();
      const std::vector<testenv::Tap> taps =
          testenv::RandomTaps(seed * 10 + c.perSecond, {kKeyE, kKeyX, kKeyS, kKeyD}, c.taps,
                              c.perSecond, start + kPicking);
      testenv::ScriptTaps(screen, taps);
      const uint32_t escape = testenv::LastUp(taps) + 20 + seed * 37;
      screen.holdKey(DIK_ESCAPE, escape, escape + 3 + seed * 11);
      int32_t expected = 0;
      for (const testenv::Tap& t : taps) {
        expected += t.code == kKeyS ? -1 : t.code == kKeyD ? 1 : t.code == kKeyX ? 4 : -4;
        // Right from the last box and Down from the fifth reach the hidden character.
        if (expected != kHiddenCharacter)
          expected = expected < 0 ? 7 : (expected > 7 ? 0 : expected);
      }
      box = -1;
      moves = 0;
      EXPECT_EQ(CharacterSelect(1, 1), 0) << c.perSecond << " a second, seed " << seed;
      EXPECT_EQ(moves, c.taps) << c.perSecond << " a second, seed " << seed;
      EXPECT_EQ(character1, expected) << c.perSecond << " a second, seed " << seed;
      EXPECT_LT(screen.tickCount(), escape + 200) << c.perSecond << " a second, seed " << seed;
      screen.advance(500);
    }
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SelectTest, OnTheHiddenCharacterNothingOfTheSideIsDrawnAndThePresentationIsSkipped) {
  hold(DIK_F1, kPicking, kPicking + 20);
  hold(DIK_RETURN, kPicking + 200, kPicking + 220);
  EXPECT_EQ(CharacterSelect(1, 0), 1);
  EXPECT_EQ(character1, 8);
  // Return goes down at kPicking + 200, so the screen has 40 ms to finish. The slide-out of the
  // box panel alone would need 28 frames, or 392 ms.
  EXPECT_LT(elapsed(), kPicking + 240);
  EXPECT_FALSE(panelShown(0));
  EXPECT_EQ(portraitShown(0), -1);
  EXPECT_FALSE(anywhere(kMarker1));
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(anywhere(nameColour(k))) << k;
  EXPECT_TRUE(at(300, 400, kBoxes));
}

TEST_F(SelectTest, PlayerTwoJoinsWithFistStrikeOnBoxZero) {
  hold(DIK_RETURN, kPicking, kPicking + 20);
  EXPECT_EQ(CharacterSelect(1, 1), 1);
  EXPECT_TRUE(panelShown(0));
  EXPECT_EQ(portraitShown(0), 0);
  EXPECT_TRUE(at(15, 5, nameColour(0)));
  EXPECT_FALSE(panelShown(1));
  EXPECT_EQ(portraitShown(1), -1);
  EXPECT_FALSE(anywhere(kMarker2));

  screen.setClock(t0 + 3000);
  hold(kP2Fist, 3000 + kPicking, 3000 + kPicking + 20);
  hold(kP2Right, 3000 + kPicking + 100, 3000 + kPicking + 120);
  hold(DIK_RETURN, 3000 + kPicking + 200, 3000 + kPicking + 220);
  // The call started with player one only; the result grows to 3 because player two joined on the
  // way. The strike itself picks box 0, and the Right after it moves on to box 1.
  EXPECT_EQ(CharacterSelect(1, 1), 3);
  EXPECT_EQ(character1, 0);
  EXPECT_EQ(character2, 1);
  EXPECT_TRUE(panelShown(1));
  EXPECT_EQ(portraitShown(1), 1);
  EXPECT_TRUE(at(785, 5, nameColour(1)));
  EXPECT_TRUE(at(270, 318, kMarker2));  // box 1
  EXPECT_TRUE(at(150, 298, kMarker1));  // box 0
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SelectTest, TwoMarkersOnOneBoxTakeTurnsFiveFramesAndSix) {
  pressInTurn({kKeyD, kKeyD}, kPicking, 100);
  pressInTurn({kP2Right, kP2Right}, kPicking + 50, 100);
  std::vector<int32_t> seen;
  screen.onFrame = [&](const platform::Frame&) {
    // The last cursor move comes at kPicking + 150, so by now both markers rest on box 2.
    if (screen.tickCount() > t0 + kPicking + 300) seen.push_back(markersOnBox2());
  };
  hold(DIK_RETURN, kPicking + 1000, kPicking + 1020);
  EXPECT_EQ(CharacterSelect(3, 1), 3);
  EXPECT_EQ(character1, 2);
  EXPECT_EQ(character2, 2);
  // Runs of the same marker, without the first and last (cut by the window of frames).
  std::vector<std::pair<int32_t, int>> runs;
  // Folds the frames into pairs of marker and run length, so 1 1 1 1 1 2 2 becomes (1, 5), (2, 2).
  for (int32_t m : seen) {
    if (!runs.empty() && runs.back().first == m)
      ++runs.back().second;
    else
      runs.push_back({m, 1});
  }
  // With four runs at least two whole ones remain after the ends are dropped; without this check
  // the loop could pass with nothing to look at.
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    ASSERT_TRUE(runs[i].first == 1 || runs[i].first == 2) << i;
    EXPECT_EQ(runs[i].second, runs[i].first == 1 ? 5 : 6) << i;
  }
}

TEST_F(SelectTest, PickingEndsByItselfAfterFiveHundredFrames) {
  EXPECT_EQ(CharacterSelect(1, 1), 1);
  // No key is pressed and the presentation is off, so the slide-in and the picking account for
  // every frame.
  EXPECT_EQ(screen.framesPresented(), 64 + 500);
  EXPECT_EQ(character1, 0);
}

// The last three seconds of the picking (14 ms frames) are counted in the bottom right corner
// in the menu text font; the limit stays 500 frames, and a pick by hand ends the count with it.
TEST_F(SelectTest, TheLastThreeSecondsOfThePickingAreCountedInTheCorner) {
  const uint32_t kDigit[4] = {0, 0x30D030, 0xD0D030, 0xD03030};
  std::string list = "key 255 0 255\n";
  for (int d = 1; d <= 3; ++d) {
    writeSolidBmp("digits/" + std::to_string(d) + ".bmp", 10, 12, kDigit[d]);
    list += std::to_string(d) + " digits\\" + std::to_string(d) + ".bmp\n";
  }
  testenv::writeFile("fonts/menutext.lst", list);
  // What the corner shows on each frame of the picking.
  std::vector<int> shown;
  int32_t presented = 0;
  screen.onFrame = [&](const platform::Frame& f) {
    if (++presented <= 64) return;
    int digit = 0;
    for (int d = 1; d <= 3; ++d)
      if (f.at(kCountdownRight - 5, kCountdownBottom - 6) == pixel(kDigit[d])) digit = d;
    shown.push_back(digit);
  };
  EXPECT_EQ(CharacterSelect(1, 1), 1);
  ASSERT_EQ(shown.size(), size_t(kPickFrameLimit));
  // 214 frames are the last 2996 ms: 72 frames of 3, then 71 each of 2 and 1.
  std::vector<int> expected(286, 0);
  expected.insert(expected.end(), 72, 3);
  expected.insert(expected.end(), 71, 2);
  expected.insert(expected.end(), 71, 1);
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(logLines().empty());

  shown.clear();
  presented = 0;
  const uint32_t base = elapsed();
  hold(DIK_RETURN, base + kPicking, base + kPicking + 100);
  EXPECT_EQ(CharacterSelect(1, 1), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), int64_t(shown.size()));
}

// The online screen starts each joined side's cursor on its last pick: a player whose time runs
// out keeps it, a key moves on from it; the side that is not joined is chosen as before, and a
// start that is no box is box 0.
TEST_F(SelectTest, CursorsStartOnTheGivenPicksOfTheJoinedSides) {
  SeedGameRandom(5);
  const int32_t random1 = GameRand() % 8;
  SeedGameRandom(5);
  EXPECT_EQ(CharacterSelectFrom(2, 1, 3, 6), 2);
  EXPECT_EQ(screen.framesPresented(), 64 + 500);
  EXPECT_EQ(character1, random1);
  EXPECT_EQ(character2, 6);
  EXPECT_EQ(portraitShown(1), 6);

  screen.setClock(t0 + 3000);
  hold(kP2Right, 3000 + kPicking, 3000 + kPicking + 20);
  hold(DIK_RETURN, 3000 + kPicking + 100, 3000 + kPicking + 120);
  EXPECT_EQ(CharacterSelectFrom(3, 1, 4, 7), 3);
  EXPECT_EQ(character1, 4);
  EXPECT_EQ(character2, kHiddenCharacter);  // one on from the last box

  screen.setClock(t0 + 6000);
  EXPECT_EQ(CharacterSelectFrom(1, 1, 12, -1), 1);
  EXPECT_EQ(character1, 0);
}

// Online, the joiner picks on the right with the keys of its own player one's file (here Right
// moved to L) and F1: player two's keys and F2 do nothing there, and player one's Fist Strike
// moves the right side's cursor without bringing in the left side.
TEST_F(SelectTest, TheRightSidePicksWithPlayerOnesOwnKeys) {
  testenv::writeFile("player1.key", " 12 2D 1F 26 2 3 4 5 6 7");
  constexpr uint8_t kKeyL = 0x26;
  struct Case {
    std::vector<uint8_t> presses;
    int32_t pick;
  } cases[] = {
      {{kKeyL}, 4},                    // from box 3
      {{kKeyL, kKeyE}, 0},             // Right, then Up from box 4
      {{kP2Right, kP2Down, kKeyD}, 3},  // player two's keys, and the default Right, do nothing
      {{DIK_F1}, kHiddenCharacter},
      {{DIK_F2}, 3},
      {{kKey1}, 0},  // Fist Strike: box 0, and the left side stays out
  };
  uint32_t base = 0;
  for (const Case& c : cases) {
    SeedGameRandom(5);
    const int32_t random1 = GameRand() % 8;
    SeedGameRandom(5);
    pressInTurn(c.presses, base + kPicking, 100);
    hold(DIK_RETURN, base + kPicking + 100 * uint32_t(c.presses.size()), base + kPicking + 900);
    EXPECT_EQ(CharacterSelectFrom(2, 1, 0, 3, true), 2) << c.pick;
    EXPECT_EQ(character2, c.pick) << c.presses.size();
    EXPECT_EQ(character1, random1);
    EXPECT_FALSE(panelShown(0));
    base += 3000;
    screen.setClock(t0 + base);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SelectTest, EscapeBacksOutButStillWritesTheCursors) {
  SeedGameRandom(5);
  // The screen's first draw chooses the computer's character. Drawing it here and then seeding
  // again with the same number lets the screen repeat that draw.
  int32_t random2 = GameRand() % 8;
  SeedGameRandom(5);
  character1 = 6;
  character2 = 6;
  hold(kKeyD, kPicking, kPicking + 20);
  hold(DIK_ESCAPE, kPicking + 100, kPicking + 120);
  EXPECT_EQ(CharacterSelect(1, 0), 0);
  // The cursor starts on box 0, whatever character1 held before, and one Right takes it to 1.
  EXPECT_EQ(character1, 1);
  EXPECT_EQ(character2, random2);
  EXPECT_LT(elapsed(), kPicking + 140);  // no presentation
}

TEST_F(SelectTest, ThePresentationAloneLastsTwoFramesWithoutVoicesAndShowsBothSides) {
  character1 = 3;
  character2 = 5;
  // With no player to pick, the two character globals are the input and 4 is the result.
  EXPECT_EQ(CharacterSelect(0, 0), 4);
  EXPECT_EQ(screen.framesPresented(), 2);
  EXPECT_EQ(character1, 3);
  EXPECT_EQ(character2, 5);
  EXPECT_EQ(portraitShown(0), 3);
  EXPECT_EQ(portraitShown(1), 5);
  EXPECT_FALSE(anywhere(kBoxes));
  EXPECT_FALSE(anywhere(kMarker1));
  EXPECT_TRUE(logLines().empty());

  // After a pick, the box panel slides away first: 28 frames, and one more.
  hold(DIK_RETURN, kPicking, kPicking + 20);
  screen.setClock(t0);
  EXPECT_EQ(CharacterSelect(1, 1), 1);
  int32_t skipped = screen.framesPresented();
  hold(DIK_RETURN, 3000 + kPicking, 3000 + kPicking + 20);
  screen.setClock(t0 + 3000);
  EXPECT_EQ(CharacterSelect(1, 0), 1);
  // The frame counter runs on across calls. The first two frames belong to the presentation above,
  // so skipped - 2 is the length of one pick, which the last call repeats before its slide and
  // final frame.
  EXPECT_EQ(screen.framesPresented() - skipped, (skipped - 2) + 28 + 1);
}

TEST_F(SelectTest, ThePresentationWaitsForEachSidesVoiceInTurn) {
  // Sound has to be up before the screen runs, or there would be no voices to wait for.
  ASSERT_TRUE(DSInit());
  for (int k = 0; k < 8; ++k)
    testenv::writeBinary(std::string("cselect/") + kLetters[k] + "select.wav",
                         makeWave(100 * uint32_t(k + 1)));
  character1 = 2;  // 300 ms: 22 frames of 14 ms
  character2 = 0;  // 100 ms: 8 frames
  // Voices are loaded in grid order, so character k's is sound k + 1.
  std::vector<std::string> playing;
  screen.onFrame = [&](const platform::Frame&) {
    // Each entry holds three start counts: character 2's voice, character 0's, and character 1's,
    // which must stay 0. The counts do not drop when a voice ends, and a voice started twice would
    // show as 2.
    playing.push_back(std::to_string(screen.soundStarts(3)) +
                      std::to_string(screen.soundStarts(1)) +
                      std::to_string(screen.soundStarts(2)));
  };
  EXPECT_EQ(CharacterSelect(0, 0), 4);
  EXPECT_EQ(screen.framesPresented(), 22 + 8);
  ASSERT_EQ(playing.size(), 30u);
  EXPECT_EQ(playing[21], "100");  // side 1's voice alone for 22 frames
  EXPECT_EQ(playing[22], "110");  // then side 2's
  EXPECT_EQ(screen.soundsLoaded(), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SelectTest, PortraitsFaceEachOtherAndSideTwosOddHeightLosesARow) {
  hold(DIK_RETURN, kPicking, kPicking + 20);
  EXPECT_EQ(CharacterSelect(3, 1), 3);
  // Side 1: rows 280 to 320, opaque on its right half.
  EXPECT_TRUE(at(30, 280, portraitColour(0)));
  EXPECT_TRUE(at(30, 320, portraitColour(0)));
  EXPECT_TRUE(at(10, 300, kBackground));
  // Side 2, mirrored: the opaque half on the left of its rectangle, 40 rows from 280.
  EXPECT_TRUE(at(770, 280, portraitColour(0)));
  EXPECT_TRUE(at(770, 319, portraitColour(0)));
  EXPECT_TRUE(at(770, 320, kBackground));
  // Mirroring sends source column x to 799 - x, so the transparent columns 0 to 19 land on 780 to
  // 799.
  EXPECT_TRUE(at(790, 300, kBackground));
}

TEST_F(SelectTest, AtMostTwoPortraitsAreLoadedAndNoneAfterwards) {
  // Player one goes 1, 5, 6, 5, 1, 2. Player two goes 7, then Down past the end to 0, then 1, 2,
  // 1.
  pressInTurn({kKeyD, kKeyX, kKeyD, kKeyS, kKeyE, kKeyD}, kPicking, 100);
  pressInTurn({kP2Left, kP2Down, kP2Right, kP2Right, kP2Left}, kPicking + 50, 100);
  int most = 0;
  screen.onFrame = [&](const platform::Frame&) {
    int loaded = 0;
    // Sampled at each frame, so a portrait that is left behind must be released before the next
    // frame is shown.
    for (const RosterEntry& e : roster.entries) loaded += e.portrait.surface != nullptr;
    most = std::max(most, loaded);
  };
  hold(DIK_RETURN, kPicking + 800, kPicking + 820);
  EXPECT_EQ(CharacterSelect(3, 1), 3);
  EXPECT_EQ(most, 2);
  EXPECT_EQ(character1, 2);
  EXPECT_EQ(character2, 1);
  EXPECT_EQ(portraitShown(0), 2);
  EXPECT_EQ(portraitShown(1), 1);
}

TEST_F(SelectTest, PlayerTwoAloneIsShownWhenTheComputersRandomPickSharesItsBox) {
  // A seed whose first pick for side 1 is box 0, where side 2 starts.
  unsigned seed = 1;
  for (;; ++seed) {
    SeedGameRandom(seed);
    // Testing a seed uses up its first number, so the seed found is set once more after the loop.
    if (GameRand() % 8 == 0) break;
  }
  SeedGameRandom(seed);
  hold(DIK_RETURN, kPicking, kPicking + 20);
  EXPECT_EQ(CharacterSelect(2, 1), 2);
  EXPECT_EQ(character1, 0);
  EXPECT_EQ(character2, 0);
  EXPECT_TRUE(panelShown(1));
  EXPECT_EQ(portraitShown(1), 0);
  // Side 1 still gets its character number, but none of its panel is drawn while the computer's
  // pick shares player two's box.
  EXPECT_FALSE(panelShown(0));
}

TEST_F(SelectTest, AMissingPictureOrPortraitBacksOutWithItsName) {
  struct Case {
    const char* file;
    std::vector<std::string> log;
  } cases[] = {
      {"cselect/bg.bmp", {"bg.bmp"}},
      {"cselect/1pbg.bmp", {"p1bg.bmp"}},
      {"cselect/2pbg.bmp", {"p2bg.bmp"}},
      {"cselect/boxes.bmp", {"boxes.bmp"}},
      {"cselect/1p.bmp", {"1p.bmp"}},
      {"cselect/2p.bmp", {"2p.bmp"}},
      {"cselect/bname.bmp", {"cselect\\bname.bmp"}},
      {"portraits/p0.bmp", {"portraits\\p0.bmp", "Get Portrait Failed"}},
  };
  for (const Case& c : cases) {
    std::string saved = c.file;
    std::filesystem::copy_file(saved, "saved.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(saved);
    std::filesystem::remove("VTLerrorlog.txt");
    character1 = 6;
    const auto shownBefore = screen.framesPresented();
    EXPECT_EQ(CharacterSelect(1, 1), 0) << c.file;
    EXPECT_EQ(logLines(), c.log) << c.file;
    EXPECT_EQ(character1, 6) << c.file;
    // The screen backs out after naming the picture for the message's time.
    EXPECT_EQ(screen.framesPresented() - shownBefore, kContentMessageFrames) << c.file;
    std::string named = c.file;
    std::replace(named.begin(), named.end(), '/', '\\');
    ASSERT_NE(LastContentFailure(), nullptr) << c.file;
    EXPECT_EQ(LastContentFailure()->path, named);
    EXPECT_EQ(LastContentFailure()->reason, "is missing");
    std::filesystem::rename("saved.bmp", saved);
  }
}

TEST_F(SelectTest, ClosingTheWindowBacksOutWhateverItsCode) {
  character1 = 6;
  // The quit code 2 is also the result for player two alone, so passing it through would look like
  // a valid pick. Unlike Escape, closing the window leaves character1 as it was.
  screen.postQuit(2, t0 + kPicking);
  EXPECT_EQ(CharacterSelect(3, 0), 0);
  EXPECT_EQ(character1, 6);
  EXPECT_LT(elapsed(), kPicking + 20);
}
