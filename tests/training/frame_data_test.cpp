// Training's frame data and damage readout against the kit's moves: the expected start-up,
// active and recovery frames and the advantage on hit are worked out here from the animation
// rows themselves; and the moves that need care: a whiff, a guarded blow, a move cut short by a
// hit, a move that fires a shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/fight.h"
#include "fighter/warrior.h"
#include "support/kit_data.h"
#include "training/training_observer.h"
#include "training/training_tools.h"

namespace {

constexpr uint16_t bit(Binding b) {
  return uint16_t(1u << b);
}

// A frame a row shows, and whether shots leave on its tick (the firing frame before it is an
// event, never shown).
struct Shown {
  const FrameRecord* frame;
  bool fires;
};

// The frames a row shows, in order: every entry up to its last; a firing frame and the entries
// behind it that name its shots' rows are passed over, the shots leaving with the next frame;
// the entry behind a follow-up frame names a row, not a frame.
std::vector<Shown> shownFrames(const LoadedForm& form, int32_t row) {
  std::vector<Shown> out;
  const AnimationRow& r = form.animations[row];
  bool firing = false;
  for (int32_t p = 0; p <= r.last && p < kRowValues; ++p) {
    const FrameRecord& f = form.frames[r.steps[p]];
    if (f.event == 'F') {
      firing = true;
      p += f.shot_count;
      continue;
    }
    out.push_back({&f, firing});
    firing = false;
    if (f.event == 'H') ++p;
  }
  return out;
}

bool hits(const Shown& s) {
  const FrameRecord& f = *s.frame;
  return s.fires || ((f.event == 'A' || f.event == 'H') && f.hit_class != 'x');
}

// Start-up, active and recovery of a move that plays one row and then stands, by hand: it ends
// on the first frame after its first that gives control back, or after its last frame.
struct Expected {
  int32_t startup = -1, active = 0, recovery = 0;
  int32_t freeAt = 0;  // the frame of the move (from 1) on which it takes commands again
  char reaction = 0;   // the first hitting frame's reaction letter
};
Expected fromRow(const LoadedForm& form, int32_t row) {
  const std::vector<Shown> frames = shownFrames(form, row);
  Expected e;
  int32_t end = int32_t(frames.size());
  for (int32_t i = 1; i < int32_t(frames.size()); ++i)
    if (frames[size_t(i)].frame->control == 1) {
      end = i;
      break;
    }
  int32_t last = -1;
  for (int32_t i = 0; i < int32_t(frames.size()) && i <= end; ++i) {
    if (!hits(frames[size_t(i)])) continue;
    if (e.startup < 0) {
      e.startup = i;
      e.reaction = frames[size_t(i)].frame->reaction;
    }
    last = i;
  }
  e.active = last - e.startup + 1;
  e.freeAt = end + 1;
  e.recovery = std::max(0, end - last - 1);
  return e;
}

class FrameDataTest : public KitGameTest {
 protected:
  std::unique_ptr<Fight> session = std::make_unique<Fight>();
  Fight& fight = *session;
  TrainingObserver seen;
  StepRules rules = {true, true, true, 1, 1, 1};

  void SetUp() override {
    KitGameTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(fight.Start(0, 1, 7));  // Korrin against Vessa
  }
  // The fight lets go of its sounds while the test's devices are still there.
  void TearDown() override {
    session.reset();
    KitGameTest::TearDown();
  }
  void step(uint16_t first, uint16_t second = 0) {
    FrameInput in = {IdleInput(), IdleInput()};
    in.sides[0].keys = first;
    in.sides[1].keys = second;
    seen.Before(fight.state);
    fight.Step(rules, in);
    seen.After(fight.state);
  }
  void idle(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) step(0);
  }
  // The first side walks in until the fighters stand against each other.
  void walkIn() {
    for (int32_t i = 0; i < 150; ++i) step(bit(kBindRight));
    idle(30);
  }
  // A button pressed for two frames, then the move played out.
  void press(uint16_t keys, uint16_t second = 0, int32_t after = 80) {
    step(keys, second);
    step(keys, second);
    for (int32_t i = 0; i < after; ++i) step(0, second);
  }
  const LoadedForm& korrin() const { return fight.set.content1->forms[0]; }
  const LoadedForm& vessa() const { return fight.set.content2->forms[0]; }
};

}  // namespace

// Punch, kick and ki shot from the rows; the punch and kick land on a standing opponent, whose
// reaction row (lent by the attacker) sets the advantage: it takes commands again one frame
// after its reaction ends, the attacker one frame after its row ends.
TEST_F(FrameDataTest, StrikesAndAShotMatchTheirRows) {
  struct Case {
    const char* name;
    Binding button;
    int32_t row;
    bool connects;
  } cases[] = {{"punch", kBindFist, 15, true},
               {"kick", kBindFoot, 16, true},
               {"ki shot", kBindKiShot, 17, false}};
  walkIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected e = fromRow(korrin(), c.row);
    ASSERT_GE(e.startup, 0);
    ASSERT_EQ(korrin().animations[c.row].next, 1);
    press(bit(c.button));
    const FrameData& fd = seen.side(0).frames;
    EXPECT_TRUE(fd.started && fd.ended && !fd.cancelled);
    EXPECT_EQ(fd.row, c.row);
    EXPECT_EQ(fd.startup, e.startup);
    EXPECT_EQ(fd.active, e.active);
    EXPECT_EQ(fd.recovery, e.recovery);
    EXPECT_EQ(fd.fires, c.button == kBindKiShot);
    if (!c.connects) continue;
    ASSERT_EQ(fd.outcome, FrameData::Outcome::Hit);
    const int32_t reactionLength = int32_t(shownFrames(korrin(), Reaction_Anim(e.reaction)).size());
    const int32_t contact = e.startup + 1;
    ASSERT_TRUE(fd.advantageKnown);
    EXPECT_EQ(fd.advantage, (contact + reactionLength + 1) - e.freeAt);
    idle(60);
  }
}

// A punch at the starting distance misses: the same frames, no outcome, no damage.
TEST_F(FrameDataTest, AWhiffHasFramesAndNoOutcome) {
  const Expected e = fromRow(korrin(), 15);
  idle(60);
  press(bit(kBindFist));
  const FrameData& fd = seen.side(0).frames;
  EXPECT_TRUE(fd.ended);
  EXPECT_EQ(fd.startup, e.startup);
  EXPECT_EQ(fd.recovery, e.recovery);
  EXPECT_EQ(fd.outcome, FrameData::Outcome::None);
  EXPECT_EQ(seen.side(0).damage.comboHits, 0);
}

// The defender holds back: the punch is guarded, costs no life and is named so.
TEST_F(FrameDataTest, AGuardedBlowIsNamedGuarded) {
  walkIn();
  const int32_t life = fight.state.warriors[1].status.life;
  press(bit(kBindFist), bit(kBindRight));
  const FrameData& fd = seen.side(0).frames;
  EXPECT_EQ(fd.outcome, FrameData::Outcome::Guarded);
  EXPECT_TRUE(fd.advantageKnown);
  EXPECT_EQ(fight.state.warriors[1].status.life, life);
}

// Vessa punches first and Korrin's kick, a frame later, is cut short in its start-up; the kick's
// frame data says so, and Vessa's damage readout counts the hit.
TEST_F(FrameDataTest, AMoveCutByAHitSaysSo) {
  walkIn();
  const int32_t life = fight.state.warriors[0].status.life;
  step(0, bit(kBindFist));
  step(bit(kBindFoot), bit(kBindFist));
  step(bit(kBindFoot), 0);
  idle(60);
  const FrameData& kick = seen.side(0).frames;
  EXPECT_TRUE(kick.started);
  EXPECT_TRUE(kick.cancelled);
  EXPECT_EQ(kick.row, 16);
  const DamageReadout& d = seen.side(1).damage;
  EXPECT_EQ(d.comboHits, 1);
  EXPECT_EQ(d.last, life - fight.state.warriors[0].status.life);
  EXPECT_GT(d.last, 0);
}

// A ki shot from across the stage is followed until it settles, long after Korrin can act again:
// hit, guarded (Vessa walking back), missed (fired point-blank, its first frames pass through
// Vessa and it flies off the screen) and put out by Vessa's own shot. The figures are set
// against a reading of the fight frame by frame: the frame Vessa lost life or began to guard,
// the frame Korrin took commands again, the frame Vessa did, and where Korrin's shot went.
TEST_F(FrameDataTest, AKiShotIsFollowedUntilItSettles) {
  struct Case {
    const char* name;
    bool pointBlank;
    uint16_t second;  // Vessa's keys, held (a ki shot only for two frames)
    ShotResult result;
  } cases[] = {
      {"hit", false, 0, ShotResult::Hit},
      {"guarded", false, bit(kBindRight), ShotResult::Guarded},
      {"missed", true, 0, ShotResult::Missed},
      {"put out", false, bit(kBindKiShot), ShotResult::PutOut},
  };
  const Expected e = fromRow(korrin(), 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fight.Start(0, 1, 7));
    seen.Reset();
    if (c.pointBlank) {
      walkIn();
    } else {
      idle(60);
    }
    fight.state.warriors[0].status.ki = fight.state.warriors[1].status.ki = 300;
    const Warrior& korrinNow = fight.state.warriors[0];
    const Warrior& vessaNow = fight.state.warriors[1];
    const int32_t slot = korrinNow.next_shot;
    int32_t hitAt = 0, korrinFreeAt = 0, vessaFreeAt = 0, settledAt = 0;
    bool guarded = false, leftScreen = false, vanished = false;
    for (int32_t frame = 1; frame <= 200 && settledAt == 0; ++frame) {
      const int32_t life = vessaNow.status.life;
      const bool wasGuarding = vessaNow.status.state == kStateBlocking;
      const bool ki = c.second == bit(kBindKiShot);
      step(frame <= 2 ? bit(kBindKiShot) : 0, ki ? (frame <= 2 ? c.second : 0) : c.second);
      const Shot& shot = korrinNow.status.shots[slot];
      const WarriorStatus& v = vessaNow.status;
      if (hitAt == 0 && (v.life < life || (v.state == kStateBlocking && !wasGuarding))) {
        hitAt = frame;
        guarded = v.state == kStateBlocking;
      }
      if (korrinFreeAt == 0 && frame > 1 && korrinNow.status.current_frame.control == 1)
        korrinFreeAt = frame;
      const bool vessaFree = v.current_frame.control == 1 && v.state != kStateHit &&
                             v.state != kStateBlocking && v.state != kStateJumping;
      if (hitAt > 0 && vessaFreeAt == 0 && frame > hitAt && vessaFree) vessaFreeAt = frame;
      if (frame > 3 && shot.active != 0 && shot.dst_rect.left >= 320) leftScreen = true;
      if (frame > 3 && shot.active == 0) vanished = true;
      if (!seen.side(0).frames.following) settledAt = frame;
    }
    const FrameData& fd = seen.side(0).frames;
    ASSERT_GT(settledAt, 0) << "the move is followed to its end";
    EXPECT_EQ(fd.row, 17);
    EXPECT_TRUE(fd.fires);
    EXPECT_EQ(fd.startup, e.startup);
    EXPECT_EQ(fd.active, e.active);
    EXPECT_EQ(fd.recovery, e.recovery);
    EXPECT_EQ(korrinFreeAt, e.freeAt);
    EXPECT_EQ(fd.shot, c.result);
    const std::vector<std::string> lines = FrameDataLines(fd);
    if (c.result == ShotResult::Hit || c.result == ShotResult::Guarded) {
      ASSERT_GT(hitAt, korrinFreeAt) << "the shot lands after Korrin can act again";
      EXPECT_EQ(guarded, c.result == ShotResult::Guarded);
      EXPECT_EQ(fd.outcome, guarded ? FrameData::Outcome::Guarded : FrameData::Outcome::Hit);
      ASSERT_TRUE(fd.advantageKnown);
      ASSERT_GT(vessaFreeAt, hitAt);
      // Korrin was free when the shot landed: the advantage is Vessa's frames to freedom from it.
      EXPECT_EQ(fd.advantage, vessaFreeAt - hitAt);
      EXPECT_EQ(settledAt, vessaFreeAt);
      EXPECT_EQ(lines.back(), (guarded ? "ON GUARD +" : "ON HIT +") + std::to_string(fd.advantage));
    } else {
      EXPECT_EQ(hitAt, 0) << "Vessa was never touched";
      EXPECT_EQ(fd.outcome, FrameData::Outcome::None);
      EXPECT_EQ(c.result == ShotResult::Missed ? leftScreen : vanished, true);
      EXPECT_EQ(lines.back(), c.result == ShotResult::Missed ? "SHOT MISSED" : "SHOT PUT OUT");
    }
    EXPECT_EQ(lines[4], c.result == ShotResult::Hit       ? "SHOT HIT"
                        : c.result == ShotResult::Guarded ? "SHOT GUARDED"
                        : c.result == ShotResult::Missed  ? "SHOT MISSED"
                                                          : "SHOT PUT OUT");
  }
}
