// The battle as a value: a fight of the kit stepped frame by frame, saved, run on, restored and
// run again gives the same state; two fights stepped side by side leave each other alone.
#include "battle/battle_state.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "battle/fight.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/key_files.h"
#include "input/keyboard.h"
#include "shell/random.h"
#include "support/kit_data.h"
#include "support/test_env.h"

namespace {

using Fight = Fight;

bool same(const BattleState& a, const BattleState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A step's events as bytes: its sounds, then its after-images and sparks.
std::string eventBytes(const FrameEvents& e) {
  return std::string(reinterpret_cast<const char*>(e.sounds),
                     sizeof(SoundEvent) * size_t(e.sound_count)) +
         std::string(reinterpret_cast<const char*>(e.sights),
                     sizeof(SightEvent) * size_t(e.sight_count));
}

// The back buffer's pixels.
std::vector<uint16_t> picture() {
  std::vector<uint16_t> px;
  for (int32_t y = 0; y < 200; ++y)
    px.insert(px.end(), display.back->row(y), display.back->row(y) + 320);
  return px;
}

// What a stretch of frames showed of the rules the kit's content reaches.
struct Reached {
  bool formChange = false, shot = false, meteo = false, charge = false, freeze = false;
  bool sound = false;  // a sound event in a stretch that was run again
  bool afterImage = false, spark = false;
  void look(const FrameEvents& e) {
    for (int32_t i = 0; i < e.sight_count; ++i) {
      afterImage = afterImage || e.sights[i].kind == SightEventKind::AfterImage;
      spark = spark || e.sights[i].kind == SightEventKind::Spark;
    }
  }
  void look(const BattleState& s) {
    for (const Warrior& w : s.warriors) {
      formChange = formChange || w.form > 0;
      for (const Shot& shot : w.status.shots) this->shot = this->shot || shot.active;
      meteo = meteo || w.status.attack_kind == 4;
      charge = charge || w.status.charging || w.status.charge_pending;
      freeze = freeze || w.status.freeze_opponent;
    }
  }
};

}  // namespace

class BattleStateTest : public KitGameTest {};

TEST_F(BattleStateTest, ARestoredFightRunsTheSameFramesAgain) {
  struct Pair {
    int32_t first, second;
    uint32_t seed;
  } pairs[] = {{0, 1, 1}, {2, 5, 3}, {3, 4, 7}, {6, 7, 2}, {8, 2, 5},
               {1, 6, 9}, {0, 5, 1}, {0, 5, 3}, {0, 7, 2}, {0, 2, 2}};
  Random pick = SeededRandom(11);  // where to save
  Reached reached;
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::to_string(p.first) + " against " + std::to_string(p.second));
    Fight fight;
    ASSERT_TRUE(fight.Start(p.first, p.second, p.seed));
    bool running = true;
    while (running && fight.state.frame < 4000) {
      // Run a random stretch, save, run on 40 frames, restore and run them again.
      const int32_t before = pick.next() % 200;
      for (int32_t i = 0; i < before && running; ++i) {
        running = fight.Step();
        reached.look(fight.state);
        reached.look(fight.events);
      }
      if (!running) break;
      const BattleState saved = fight.state;
      std::vector<uint32_t> sums;
      std::vector<std::string> events;  // each frame's events, as bytes
      for (int32_t i = 0; i < 40; ++i) {
        fight.Step();
        sums.push_back(BattleChecksum(fight.state));
        events.push_back(eventBytes(fight.events));
        reached.sound = reached.sound || fight.events.sound_count > 0;
        reached.look(fight.state);
        reached.look(fight.events);
      }
      const BattleState ahead = fight.state;
      fight.state = saved;
      for (int32_t i = 0; i < 40; ++i) {
        fight.Step();
        ASSERT_EQ(BattleChecksum(fight.state), sums[size_t(i)]) << "frame " << fight.state.frame;
        ASSERT_EQ(eventBytes(fight.events), events[size_t(i)]) << "frame " << fight.state.frame;
      }
      ASSERT_TRUE(same(fight.state, ahead)) << "frame " << fight.state.frame;
      running = fight.state.warriors[0].status.alive && fight.state.warriors[1].status.alive;
    }
    EXPECT_FALSE(running) << "a computer fight ends by a knock-out";
  }
  // The fights went through the rules a snapshot must carry.
  EXPECT_TRUE(reached.formChange);
  EXPECT_TRUE(reached.shot);
  EXPECT_TRUE(reached.meteo);
  EXPECT_TRUE(reached.charge);
  EXPECT_TRUE(reached.freeze);
  EXPECT_TRUE(reached.sound);
  EXPECT_TRUE(reached.afterImage);
  EXPECT_TRUE(reached.spark);
  EXPECT_TRUE(testenv::logLines().empty()) << testenv::logText();
}

// The step draws nothing and the drawing changes nothing, so a restored frame draws the same
// picture as when it was first made.
TEST_F(BattleStateTest, TheStepOnlyStepsAndTheDrawingOnlyDraws) {
  Fight fight;
  ASSERT_TRUE(fight.Start(2, 5, 3));
  std::vector<BattleState> saved;
  std::vector<std::vector<uint16_t>> drawn;
  for (int32_t i = 0; i < 400 && fight.Step(); ++i) {
    ASSERT_TRUE(fight.Draw());
    if (i % 50 != 49) continue;
    const uint32_t sum = BattleChecksum(fight.state);
    const std::vector<uint16_t> before = picture();
    ASSERT_TRUE(fight.Draw());
    EXPECT_EQ(picture(), before) << "frame " << fight.state.frame;
    EXPECT_EQ(BattleChecksum(fight.state), sum) << "frame " << fight.state.frame;
    saved.push_back(fight.state);
    drawn.push_back(before);
    // The next step leaves the picture as it is.
    ASSERT_TRUE(fight.Step());
    EXPECT_EQ(picture(), before) << "frame " << fight.state.frame;
  }
  ASSERT_EQ(saved.size(), 8u);
  for (size_t k = 0; k < saved.size(); ++k) {
    DDClearSurface(display.back);
    fight.state = saved[k];
    ASSERT_TRUE(fight.Draw());
    EXPECT_EQ(picture(), drawn[k]) << "save " << k;
  }
}

TEST_F(BattleStateTest, FightsSteppedSideBySideDoNotDisturbEachOther) {
  // Each fight alone.
  std::vector<uint32_t> alone[2];
  const int32_t pairs[2][2] = {{2, 5}, {4, 0}};
  for (int k = 0; k < 2; ++k) {
    Fight fight;
    ASSERT_TRUE(fight.Start(pairs[k][0], pairs[k][1], 4 + uint32_t(k)));
    for (int32_t i = 0; i < 600; ++i) {
      fight.Step();
      alone[k].push_back(BattleChecksum(fight.state));
    }
  }
  EXPECT_NE(alone[0], alone[1]);
  // Both at once, a frame of each in turn, with the program's own draws in between.
  Fight a, b;
  ASSERT_TRUE(a.Start(pairs[0][0], pairs[0][1], 4));
  ASSERT_TRUE(b.Start(pairs[1][0], pairs[1][1], 5));
  for (int32_t i = 0; i < 600; ++i) {
    a.Step();
    GameRand();
    b.Step();
    ASSERT_EQ(BattleChecksum(a.state), alone[0][size_t(i)]) << i;
    ASSERT_EQ(BattleChecksum(b.state), alone[1][size_t(i)]) << i;
  }
}

// The checksum leaves out where the content lies in memory, and sees every other change.
TEST_F(BattleStateTest, TheChecksumIgnoresOnlyTheContentsAddress) {
  BattleState s = {};
  const uint32_t zero = BattleChecksum(s);
  auto content = std::make_unique<FighterContent>();
  s.warriors[0].content = s.warriors[1].rival = content.get();
  EXPECT_EQ(BattleChecksum(s), zero);
  s.warriors[1].status.shots[19].y = 1;
  EXPECT_NE(BattleChecksum(s), zero);
  s = {};
  s.random.front = 1;
  EXPECT_NE(BattleChecksum(s), zero);
}

// The checksum is the CRC-32 (reflected, polynomial 0xEDB88320) of the state's bytes with the
// content pointers as zeros, whatever else the bytes hold.
TEST_F(BattleStateTest, TheChecksumIsTheCrc32OfTheStateWithoutItsPointers) {
  auto crc32 = [](const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
  };
  const unsigned char check[] = "123456789";
  ASSERT_EQ(crc32(check, 9), 0xCBF43926u);  // the standard check value
  auto content = std::make_unique<FighterContent[]>(2);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    BattleState s;
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    Random r = SeededRandom(seed);
    for (size_t i = 0; i < sizeof s; ++i) bytes[i] = uint8_t(r.next());
    BattleState zeroed;
    std::memcpy(static_cast<void*>(&zeroed), &s, sizeof s);
    for (Warrior& w : zeroed.warriors) w.content = w.rival = nullptr;
    s.warriors[0].content = s.warriors[1].rival = &content[0];
    s.warriors[1].content = s.warriors[0].rival = &content[1];
    EXPECT_EQ(BattleChecksum(s), crc32(reinterpret_cast<const unsigned char*>(&zeroed), sizeof s));
  }
}
