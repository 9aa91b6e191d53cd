// Rollback: two machines' battles, each run on its own input at once and the other's predicted,
// with inputs arriving late, out of order and repeated, end in the state a battle run on the
// true inputs reaches, and agree on every checkpoint on the way.
#include "netplay/rollback.h"

#include <memory>

#include "battle/fight.h"
#include "netplay/wire_sim.h"
#include "replay/replay_play.h"
#include "support/kit_data.h"

namespace {

// A player's keys on frame f: a few seconds of made-up play, held for a few frames at a time.
SideInput scripted(int32_t side, uint32_t f) {
  Random r = SeededRandom(uint32_t(f / 7) * 2 + uint32_t(side) + 1);
  SideInput in = IdleInput();
  in.keys = uint16_t(r.next() % 64);  // directions, Fist and Foot
  return in;
}

}  // namespace

class RollbackTest : public KitGameTest {};

// Whole battles over a simulated network (one-way latency in frames, jitter, loss, repeats and
// reordering, all seeded): each machine sends, every frame, all of its inputs the other has not
// acknowledged. Both machines' confirmed states agree on every frame with the battle run offline
// on the same inputs.
TEST_F(RollbackTest, TwoMachinesAgreeWithTheTrueBattle) {
  Fight fight;
  ASSERT_TRUE(fight.Start(2, 5, 9, 3));
  const BattleState start = fight.state;
  auto step = [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    return fight.StepState(s, in, ev);
  };
  constexpr uint32_t kMaxFrames = 6000;
  // The battle on the true inputs, offline: each side's key read at frame f plays at f + delay.
  auto offline = [&](int32_t delay) {
    std::vector<uint32_t> crcs;
    BattleState s = start;
    for (uint32_t f = 0; f < kMaxFrames; ++f) {
      FrameInput in = {IdleInput(), IdleInput()};
      for (int32_t side = 0; side < 2; ++side)
        if (f >= uint32_t(delay)) in.sides[side] = scripted(side, f - uint32_t(delay));
      FrameEvents ev;
      const bool more = step(s, in, ev);
      crcs.push_back(BattleChecksum(s));
      if (!more) break;
    }
    return crcs;
  };
  struct Case {
    uint32_t roundTripMs;
    uint32_t lossPercent;
  } cases[] = {{0, 0}, {60, 0}, {150, 0}, {0, 5}, {60, 5}, {150, 5}, {0, 15}, {60, 15}, {150, 15}};
  const std::vector<uint32_t> truth = offline(kDefaultInputDelay);
  ASSERT_LT(truth.size(), kMaxFrames) << "the scripted battle ends by a knock-out";
  int32_t rolledBack = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roundTripMs) + " ms, " + std::to_string(c.lossPercent) + " %");
    WireRun run = PlayOverWire(start, step, kDefaultInputDelay,
                               {c.roundTripMs, c.lossPercent, c.roundTripMs * 101 + c.lossPercent},
                               scripted, 3 * int32_t(kMaxFrames));
    const std::unique_ptr<Rollback>* peer = run.peers;
    for (int32_t s = 0; s < 2; ++s) {
      SCOPED_TRACE("side " + std::to_string(s));
      ASSERT_TRUE(peer[s]->over());
      const std::vector<uint32_t>& crcs = peer[s]->confirmedChecksums();
      ASSERT_EQ(crcs.size(), truth.size());
      for (size_t f = 0; f < crcs.size(); ++f) ASSERT_EQ(crcs[f], truth[f]) << "frame " << f + 1;
      EXPECT_LE(peer[s]->frame(), truth.size());
      rolledBack += peer[s]->rollbacks();
    }
  }
  EXPECT_GT(rolledBack, 0) << "late inputs were predicted and repaired";
}

TEST(RollbackInput, TakesEachFrameOnceAndIgnoresWildFrames) {
  BattleState start = {};
  int32_t steps = 0;
  Rollback r(start, 0, 2, [&](BattleState& s, const FrameInput& in, FrameEvents&) {
    s.frame += in.sides[1].keys;
    ++steps;
    return true;
  });
  SideInput one = IdleInput(), two = IdleInput();
  one.keys = 1;
  two.keys = 2;
  r.AddRemoteInput(2, one);
  r.AddRemoteInput(2, two);            // a repeat of frame 2 with other keys: the first stands
  r.AddRemoteInput(4000000000u, two);  // far past anything the peer can have sent
  EXPECT_EQ(r.remoteFrames(), 3u);
  EXPECT_TRUE(r.AddLocalInput(IdleInput()));
  EXPECT_FALSE(r.AddLocalInput(IdleInput()));  // the delay's worth is already waiting
  FrameEvents ev;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.Advance(ev));
  EXPECT_EQ(r.state().frame, 1);
  EXPECT_FALSE(r.Advance(ev)) << "no local input for frame 3 yet";
}
