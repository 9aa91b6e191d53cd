// Sound list files: names, cues, and every way a file can break the format.
#include "audio/sound_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "shell/error_log.h"
#include "support/test_env.h"

namespace {

// Each test writes a list file into the test's folder, reads it into the one list held here, then
// compares names, cues and log lines. The list starts full of junk, so a field the reader leaves
// unset shows up as a wrong value.
class SoundListTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Reading polls the keyboard for Escape, so input has to be up before a list is read.
    ASSERT_TRUE(DIInit());
    // Leftovers from an earlier fighter, which reading must not depend on.
    std::memset(&list, 0x5A, sizeof list);
  }
  void TearDown() override {
    DIShutdown();
    GameTest::TearDown();
  }
  // The file is written under one spelling and asked for under another, so each read also goes
  // through the path lookup. Log lines carry the spelling asked for.
  bool read(const std::string& text) {
    testenv::writeFile("Chars/Hero/hero.sfx", text);
    return Get_SFX(list, "chars\\hero\\HERO.SFX");
  }
  void expectInBounds() {
    EXPECT_GE(list.count, 0);
    EXPECT_LE(list.count, kMaxSoundNames);
    EXPECT_GE(list.cueCount, 0);
    EXPECT_LE(list.cueCount, kMaxSoundCues);
    // This goes over the whole array, not just the first cueCount entries, so a junk sound count
    // left in an unused cue fails as well.
    for (const SoundCue& cue : list.cues) {
      EXPECT_GE(cue.soundCount, 0);
      EXPECT_LE(cue.soundCount, kMaxCueSounds);
    }
  }
  // The cues read, as animation, position, then the sound numbers.
  std::vector<std::vector<int32_t>> cues() const {
    std::vector<std::vector<int32_t>> out;
    for (int32_t i = 0; i < list.cueCount; ++i) {
      const SoundCue& c = list.cues[i];
      std::vector<int32_t> v = {c.animation, c.position};
      // Only the first soundCount numbers are copied; a silent cue therefore comes out as just its
      // animation and position.
      v.insert(v.end(), c.sounds, c.sounds + c.soundCount);
      out.push_back(v);
    }
    return out;
  }
  std::vector<std::string> names() const {
    return std::vector<std::string>(list.names, list.names + list.count);
  }

  SoundList list;
};

std::string repeat(const std::string& item, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += item;
  return s;
}

TEST_F(SoundListTest, ReadsNamesAndCues) {
  const std::string name49(49, 'n');
  struct Case {
    const char* text;
    std::vector<std::string> names;
    std::vector<std::vector<int32_t>> cues;
  };
  // In "5 2 0 1 -1 -1" the cue is animation 5, position 2, sounds 0 and 1. The first -1 ends the
  // cue, and the second, standing where an animation would, ends the list. A sound number may
  // exceed the names given: sound 4 is accepted with one name.
  const Case cases[] = {
      {"=end= -1", {}, {}},
      {"a.wav b.wav =end= 5 2 0 1 -1 -1", {"a.wav", "b.wav"}, {{5, 2, 0, 1}}},
      {"sfx\\hit.wav\r\n=end=\n3 0 4 -1\n3 1 4 5 6 -1\n  -1\n",
       {"sfx\\hit.wav"},
       {{3, 0, 4}, {3, 1, 4, 5, 6}}},
      {"x =end= 7 -3 0 1 2 3 4 -1 -1", {"x"}, {{7, -3, 0, 1, 2, 3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(read(c.text));
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(cues(), c.cues);
    // Cues past the last one read must be silent in spite of the junk they started with.
    for (int32_t i = list.cueCount; i < kMaxSoundCues; ++i) EXPECT_EQ(list.cues[i].soundCount, 0);
  }
  // Every capacity filled to the brim.
  std::string full;
  // 47 letters, one that varies with the index and an "x" make 49 characters, the longest name
  // accepted; the trailing space only separates.
  for (int i = 0; i < kMaxSoundNames; ++i) full += name49.substr(0, 47) + char('a' + i % 26) + "x ";
  // Each cue has five sounds, the most allowed, and 19 is the highest sound number.
  full += "=end= " + repeat("1 2 0 1 2 3 19 -1 ", kMaxSoundCues) + "-1";
  EXPECT_TRUE(read(full));
  EXPECT_EQ(list.count, kMaxSoundNames);
  EXPECT_EQ(std::strlen(list.names[19]), 49u);
  EXPECT_EQ(list.cueCount, kMaxSoundCues);
  EXPECT_EQ(cues().back(), (std::vector<int32_t>{1, 2, 0, 1, 2, 3, 19}));
  EXPECT_TRUE(testenv::logLines().empty());
}

TEST_F(SoundListTest, FileBreakingTheFormatGivesOneLineAndStaysInBounds) {
  struct Case {
    std::string text;
    const char* problem;
  };
  // The first four cases go one past a limit, such as 50 characters in a name. "=end= 3 0 4 -1"
  // ends early because the cue is closed but the list is not.
  const Case cases[] = {
      {repeat("a.wav ", kMaxSoundNames + 1) + "=end= -1", "has more than 20 sound names"},
      {"=end= " + repeat("1 2 3 -1 ", kMaxSoundCues + 1) + "-1", "has more than 40 sound cues"},
      {"=end= 1 2 0 1 2 3 4 5 -1 -1", "has more than 5 sounds in a cue"},
      {std::string(50, 'n') + " =end= -1", "has a name that is too long"},
      {"", "ended early"},
      {"a.wav b.wav", "ended early"},
      {"=end=", "ended early"},
      {"=end= 3 0 4", "ended early"},
      {"=end= 3 0 4 -1", "ended early"},
      {"=end= 3 x 4 -1 -1", "has text where a number belongs"},
      {"=end= 3 0 4 -1 end", "has text where a number belongs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The log grows from case to case, so it is removed to let the check demand exactly one line
    // for this file.
    std::filesystem::remove(kErrorLogName);
    // Filled again, since the previous case may have left valid counts that would hide a field
    // this read fails to set.
    std::memset(&list, 0x5A, sizeof list);
    EXPECT_FALSE(read(c.text));
    EXPECT_EQ(testenv::logLines(),
              std::vector<std::string>{std::string("chars\\hero\\HERO.SFX ") + c.problem + "."});
    expectInBounds();
  }
}

// A cue that cannot play is logged once and kept without sounds: it still holds its frame
// against later cues, and the list reads on to its end.
TEST_F(SoundListTest, CuesThatCannotPlayAreLoggedAndKeptSilent) {
  struct Case {
    std::string cues;
    const char* problem;
  };
  // In the last case both -2 and 21 are out of range, yet one line is expected for the cue. It
  // also shows that -1 alone ends a cue, not just any negative number.
  const Case cases[] = {
      {"3 0 -1", "has a cue with no sound at row 3 position 0, which plays nothing"},
      {"3 0 20 -1",
       "has a sound number outside 0 to 19 in the cue of row 3 position 0, which plays nothing"},
      {"3 0 1 -2 21 -1",
       "has a sound number outside 0 to 19 in the cue of row 3 position 0, which plays nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cues);
    std::filesystem::remove(kErrorLogName);
    // Two good cues follow the bad one, the first at the same row and position for the cases here,
    // so the check below shows that reading goes on and that duplicates are kept in file order.
    EXPECT_TRUE(read("a.wav b.wav =end= " + c.cues + " 3 0 1 -1 4 1 0 1 -1 -1"));
    EXPECT_EQ(testenv::logLines(),
              std::vector<std::string>{std::string("chars\\hero\\HERO.SFX ") + c.problem + "."});
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(cues(), (std::vector<std::vector<int32_t>>{{3, 0}, {3, 0, 1}, {4, 1, 0, 1}}));
  }
}

// A file that cannot be opened still leaves both counts at zero, so the caller gets an empty list
// and not the junk from before.
TEST_F(SoundListTest, MissingFileIsLogged) {
  EXPECT_FALSE(Get_SFX(list, "chars\\nobody.sfx"));
  EXPECT_EQ(testenv::logLines(),
            (std::vector<std::string>{
                "Get .SFX file returned:", "Couldn't open SFX file:", "chars\\nobody.sfx"}));
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.cueCount, 0);
}

TEST_F(SoundListTest, HoldingEscapeCancelsTheRead) {
  const std::string text = "a.wav b.wav =end= 3 0 4 5 -1 -1";
  // Escape caught between names, between sound numbers and after the last cue.
  for (int reads : {0, 2, 4}) {
    SCOPED_TRACE(reads);
    // Each keyboard read moves the clock one tick first: Escape is seen by the read wanted.
    uint32_t at = backend.tickCount() + uint32_t(reads) + 1;
    // With reads at 2, the key goes down at the tick of the third keyboard read. It is up again
    // one tick later, which is why the second read of the file below is not cancelled.
    backend.holdKey(DIK_ESCAPE, at, at + 1);
    int before = backend.keyboardReads();
    EXPECT_FALSE(read(text));
    // Reading must stop at the very poll that saw Escape, so no further poll is counted.
    EXPECT_EQ(backend.keyboardReads() - before, reads + 1);
    EXPECT_TRUE(read(text));  // released: the same file reads whole
    EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(cues(), (std::vector<std::vector<int32_t>>{{3, 0, 4, 5}}));
  }
  // Cancelling is the player's choice and not an error: the read gives false but logs nothing.
  EXPECT_TRUE(testenv::logLines().empty());
}

}  // namespace
