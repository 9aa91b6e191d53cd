// Rollback: two machines' battles, each run on its own input at once and the other's predicted,
// with inputs arriving late, out of order and repeated, end in the state a battle run on the
// true inputs reaches, and agree on every checkpoint on the way.
#include "netplay/rollback.h"

#include <deque>
#include <memory>

#include "battle/fight_session.h"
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

struct Packet {
  int32_t arrives;  // the tick it gets there
  uint32_t frame;
  SideInput input;
};

}  // namespace

class RollbackTest : public KitGameTest {};

TEST_F(RollbackTest, TwoMachinesAgreeWithTheTrueBattle) {
  FightSession fight;
  ASSERT_TRUE(fight.Start(2, 5, 9));
  // Both sides played from the keys, from the first frame of the fight.
  const BattleState start = fight.state;
  auto step = [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    StepBattlePhase(s, fight.set, 3, in, ev);
    return CountBattleFrame(s);
  };
  constexpr uint32_t kFrames = 1200;
  struct Case {
    int32_t delay;
    uint32_t latency;  // ticks (frames' time) an input takes, give or take
    uint32_t jitter;
  } cases[] = {{2, 0, 0}, {2, 3, 4}, {0, 5, 6}, {6, 2, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + ", latency " + std::to_string(c.latency));
    // The battle on the true inputs: each side's key read at frame f plays at f + delay.
    BattleState truth = start;
    std::vector<Rollback::Checkpoint> truthChecks;
    for (uint32_t f = 0; f < kFrames; ++f) {
      FrameInput in = {IdleInput(), IdleInput()};
      for (int32_t side = 0; side < 2; ++side)
        if (f >= uint32_t(c.delay)) in.sides[side] = scripted(side, f - uint32_t(c.delay));
      FrameEvents ev;
      if (!step(truth, in, ev)) break;
      if ((f + 1) % Rollback::kCheckpointEvery == 0)
        truthChecks.push_back({f + 1, BattleChecksum(truth)});
    }
    std::unique_ptr<Rollback> peer[2] = {std::make_unique<Rollback>(start, 0, c.delay, step),
                                         std::make_unique<Rollback>(start, 1, c.delay, step)};
    std::deque<Packet> wire[2];  // wire[s]: on its way to peer s
    uint32_t read[2] = {0, 0};   // keys read so far on each machine
    Random net = SeededRandom(c.latency * 31 + c.jitter);
    int32_t stalls = 0;
    for (int32_t tick = 0; tick < 4 * int32_t(kFrames); ++tick) {
      for (int32_t s = 0; s < 2; ++s) {
        Rollback& me = *peer[s];
        if (read[s] < kFrames && me.AddLocalInput(scripted(s, read[s]))) {
          const uint32_t playsIn = read[s] + uint32_t(c.delay);
          ++read[s];
          // Sent now, and again with the next packet (a lost packet costs nothing).
          for (int copy = 0; copy < 2; ++copy) {
            const uint32_t late =
                c.latency + (c.jitter ? uint32_t(net.next()) % (c.jitter + 1) : 0);
            wire[1 - s].push_back({tick + int32_t(late) + copy, playsIn, scripted(s, read[s] - 1)});
          }
        }
        // Deliver what has arrived, in whatever order the wire holds it.
        for (auto it = wire[s].begin(); it != wire[s].end();) {
          if (it->arrives <= tick) {
            me.AddRemoteInput(it->frame, it->input);
            it = wire[s].erase(it);
          } else {
            ++it;
          }
        }
        FrameEvents ev;
        if (!me.Advance(ev) && !me.over()) ++stalls;
      }
      if (peer[0]->confirmed() >= kFrames - 20 && peer[1]->confirmed() >= kFrames - 20) break;
    }
    for (int32_t s = 0; s < 2; ++s) {
      SCOPED_TRACE("side " + std::to_string(s));
      ASSERT_GE(peer[s]->confirmed(), kFrames - 20)
          << peer[s]->frame() << " " << peer[s]->remoteFrames() << " " << peer[s]->localFrames()
          << " over " << peer[s]->over() << " stalls " << stalls;
      ASSERT_GE(peer[s]->checkpoints().size(), truthChecks.size() - 1);
      for (size_t i = 0; i < peer[s]->checkpoints().size(); ++i) {
        EXPECT_EQ(peer[s]->checkpoints()[i].frame, truthChecks[i].frame);
        EXPECT_EQ(peer[s]->checkpoints()[i].crc, truthChecks[i].crc)
            << "frame " << truthChecks[i].frame;
      }
    }
    if (c.latency > 0) {
      EXPECT_GT(peer[0]->rollbacks() + peer[1]->rollbacks(), 0) << "late inputs were predicted";
      EXPECT_LE(peer[0]->frame(), peer[0]->remoteFrames() + kMaxPrediction);
    }
  }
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
