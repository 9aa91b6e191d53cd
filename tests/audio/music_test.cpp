// Music: starting, stopping and replacing pieces, the battle's choice, and disabled music.
#include "audio/music.h"

#include "support/test_env.h"

using testenv::logLines;

namespace {
// The explicit length of 14 keeps the zero bytes, at which a plain C string would end after
// "MThd". The track tag that follows has neither a length nor events.
const std::string kMidi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk";
}

class MusicTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    music = {};
    testenv::writeFile("Music/Title.mid", kMidi);
    testenv::writeFile("Music/battle.mid", kMidi);
  }
  // Keeps the journal's order but drops entries that don't begin with "music", so other backend
  // calls can't upset the expected lists.
  std::vector<std::string> musicCalls() {
    std::vector<std::string> calls;
    for (const std::string& j : backend.journal())
      if (j.rfind("music", 0) == 0) calls.push_back(j);
    return calls;
  }
};

// The new piece is loaded and playing before the old one is released, so "release 1" comes after
// "play 2". DMStopMusic stops before it releases and zeroes the segment, which leaves DMShutdown
// only a stop to make.
TEST_F(MusicTest, StartReplacesThePieceAndStopGivesItBack) {
  ASSERT_TRUE(DMInit());
  EXPECT_TRUE(DMStartMusic("music\\title.mid", 0));
  EXPECT_TRUE(DMStartMusic("music\\battle.mid", kBattleMusicRepeats));
  EXPECT_TRUE(DMStopMusic());
  EXPECT_EQ(music.segment, 0u);
  DMShutdown();
  EXPECT_EQ(musicCalls(),
            (std::vector<std::string>{"music", "music load Music/Title.mid", "music play 1 repeats 0",
                                      "music load Music/battle.mid", "music play 2 repeats 100",
                                      "music release 1", "music stop", "music release 2",
                                      "music stop"}));
  EXPECT_TRUE(logLines().empty());
}

// A missing file and one without a MIDI header give the same reason, followed by the path as
// asked; play and stop failures log no path.
TEST_F(MusicTest, FailuresLogTheirLinesAndGiveFalse) {
  ASSERT_TRUE(DMInit());
  EXPECT_FALSE(DMStartMusic("music\\missing.mid", 0));
  testenv::writeFile("notmidi.mid", "RIFF....");
  EXPECT_FALSE(DMStartMusic("notmidi.mid", 0));
  backend.faults.playMusic = true;
  EXPECT_FALSE(DMStartMusic("music\\title.mid", 0));
  backend.faults.stopMusic = true;
  EXPECT_FALSE(DMStopMusic());
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "DMInit Returned:", "Create Segment Failed.", "music\\missing.mid",
                            "DMInit Returned:", "Create Segment Failed.", "notmidi.mid",
                            "DMInit Returned:", "Play Segment Failed.",
                            "DMInit Returned:", "Stop Segment Failed."}));
}

TEST_F(MusicTest, DisabledMusicTouchesNothingAndSucceeds) {
  backend.faults.music = true;
  EXPECT_FALSE(DMInit());
  EXPECT_TRUE(musicDisabled);
  // Drops whatever the failed start logged, so the last check covers only the calls after it.
  std::remove("VTLerrorlog.txt");
  EXPECT_TRUE(DMStartMusic("music\\missing.mid", 0));
  EXPECT_TRUE(DMStopMusic());
  DMShutdown();
  EXPECT_EQ(musicCalls(), std::vector<std::string>{"music"});
  EXPECT_TRUE(logLines().empty());
}

// "undefined" stands for no piece; nullptr comes back when both are so marked.
TEST_F(MusicTest, BattleMusicIsTheSecondFightersThenTheFirsts) {
  EXPECT_STREQ(BattleMusic("a.mid", "b.mid"), "b.mid");
  EXPECT_STREQ(BattleMusic("a.mid", "undefined"), "a.mid");
  EXPECT_STREQ(BattleMusic("undefined", "b.mid"), "b.mid");
  EXPECT_EQ(BattleMusic("undefined", "undefined"), nullptr);
}
