// Fighters played tick by tick with scripted keys, as a battle would run them.
#include <vector>

#include "fighter/tick_fixture.h"
#include "input/key_files.h"
#include "support/fighter_content.h"

using tickfix::FighterTest;
using tickfix::frame;
using tickfix::hit;
using tickfix::setRow;

namespace {

// Player one's default bindings.
constexpr uint8_t kUp = 0x12, kRight = 0x20, kFist = 0x02, kTravel = 0x06;
constexpr uint32_t kTickMs = 20;

class ScriptedFightTest : public FighterTest {
 protected:
  // One battle frame at frame number n: both sides' input, both fighters, then both fighters'
  // shots. The first frames are the entrance, where nobody takes control yet and both get drawn.
  void frameAt(uint32_t n) {
    backend.setClock(n * kTickMs);
    const int32_t enabled = n >= 3;
    const SideInput inA = ReadSideInput(keysA, 1);
    const SideInput inB = ReadSideInput(keysB, 2);
    a.Update(enabled, 1, b.status, inA);
    b.Update(enabled, 1, a.status, inB);
    a.UpdateShots(b.status);
    b.UpdateShots(a.status);
    ASSERT_TRUE(Draw_Warrior(a) && Draw_Warrior(b) && Draw_Shots(a) && Draw_Shots(b));
  }
  void SetUp() override {
    FighterTest::SetUp();
    // Each side plays with its key file's bindings, as a battle reads them at its reset.
    ReadKeyCodes(kPlayerKeyFiles[0], keysA, kKeyBindings);
    ReadKeyCodes(kPlayerKeyFiles[1], keysB, kKeyBindings);
    // Both enter showing their stance picture, so each has a drawn rectangle from the start.
    setRow(a, 0, {1}, 1);
    setRow(b, 0, {1}, 1);
  }
  int32_t keysA[kKeyBindings] = {};
  int32_t keysB[kKeyBindings] = {};
  // Holds a key over frames [from, until).
  void hold(uint8_t key, uint32_t from, uint32_t until) {
    backend.holdKey(key, from * kTickMs, until * kTickMs);
  }
};

}  // namespace

TEST_F(ScriptedFightTest, AFighterWalksJumpsPunchesAndFliesAsItsRowsSay) {
  testenv::formOf(a).frames[20] = frame(0, 3, 0);  // walk: 3 pixels forward a tick
  setRow(a, 2, {20, 20}, 2);
  testenv::formOf(a).frames[21] = frame(0, 0, -6);  // jump: 3 ticks up, 3 down
  testenv::formOf(a).frames[22] = frame(0, 0, 6);
  testenv::formOf(a).frames[21].control = testenv::formOf(a).frames[22].control = 0;
  setRow(a, 5, {21, 21, 21, 22, 22, 22}, 1);
  testenv::formOf(a).frames[24] = hit(10);
  testenv::formOf(a).frames[24].control = 0;
  setRow(a, 15, {24, 24}, 1);
  testenv::formOf(a).frames[23] = frame(0);
  setRow(a, 9, {23}, 9);
  setRow(a, 8, {23}, 8);
  a.status.ki = 100;

  hold(kRight, 5, 15);
  hold(kUp, 20, 21);
  hold(kFist, 40, 41);
  hold(kTravel, 50, 70);
  hold(kUp, 50, 70);

  int32_t lastX = a.status.x, lowestY = a.status.y;
  bool walked = false, jumped = false, punched = false, flew = false;
  for (uint32_t n = 0; n < 70; ++n) {
    frameAt(n);
    if (a.shown_anim == 2) {
      EXPECT_EQ(a.status.x - lastX, 3) << "frame " << n;
      walked = true;
    }
    if (a.status.state == 1) jumped = true;
    if (a.shown_anim == 15) punched = true;
    if (n >= 30 && n < 50) {
      EXPECT_EQ(a.status.y, 180) << "landed by frame 30";
      EXPECT_EQ(a.status.state, 0);
    }
    if (a.status.state == 3) flew = true;
    lowestY = std::min(lowestY, a.status.y);
    lastX = a.status.x;
  }
  EXPECT_TRUE(walked);
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(punched);
  EXPECT_TRUE(flew);
  EXPECT_EQ(a.status.state, 3);
  EXPECT_LT(a.status.y, 170);  // rising in flight
  EXPECT_GE(a.status.x, 130);  // ten walking ticks of 3
}

TEST_F(ScriptedFightTest, PunchesKnockTheOpponentOutWithThePredictedLife) {
  // Player one's punch shows its hitting frame once, then two locked frames.
  testenv::formOf(a).frames[24] = hit(30, 'A');
  testenv::formOf(a).frames[25] = frame(0);
  testenv::formOf(a).frames[24].control = testenv::formOf(a).frames[25].control = 0;
  setRow(a, 15, {24, 25, 25}, 1);
  // The reaction player one makes its opponents play, and the knocked-out row.
  testenv::formOf(a).frames[200] = frame(0);
  testenv::formOf(a).frames[200].control = 0;
  setRow(a, 200, {200, 200}, 1);
  a.Export_Reactions();
  b.Import_Reactions(a.status);
  setRow(b, 300, {1}, 300);
  // Side by side, the rectangles sharing one edge: 80..120 and 120..160.
  b.status.x = 140;

  for (uint32_t k = 0; k < 12; ++k) hold(kFist, 10 + k * 12, 11 + k * 12);
  std::vector<int32_t> lives;
  for (uint32_t n = 0; n < 200 && b.status.alive; ++n) {
    frameAt(n);
    if (a.status.hit_landed) lives.push_back(b.status.life);
  }
  std::vector<int32_t> predicted;
  for (int32_t life = 270; life >= 0; life -= 30) predicted.push_back(life);
  EXPECT_EQ(lives, predicted);
  EXPECT_EQ(b.status.alive, 0);
  EXPECT_EQ(b.status.life, 0);
  // The knocked-out fighter ends its reaction and lies in row 300.
  for (uint32_t n = 200; n < 210; ++n) frameAt(n);
  EXPECT_EQ(b.status.anim, 300);
  EXPECT_TRUE(testenv::logLines().empty());
}
