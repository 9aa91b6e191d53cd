// Rollback: two machines' battles, each run on its own input at once and the other's predicted,
// with inputs arriving late, out of order and repeated, end in the state a battle run on the
// true inputs reaches, and agree on every checkpoint on the way.
#include "netplay/rollback.h"

#include <deque>
#include <memory>

#include "battle/fight_session.h"
#include "netplay/packets.h"
#include "replay/replay_play.h"
#include "shell/frame_pacing.h"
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
  FightSession fight;
  ASSERT_TRUE(fight.Start(2, 5, 9));
  const BattleState start = fight.state;
  auto step = [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    StepBattlePhase(s, fight.set, 3, in, ev);
    return CountBattleFrame(s);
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
    const uint32_t latency = (c.roundTripMs / 2 + kFrameMs - 1) / kFrameMs;  // frames one way
    std::unique_ptr<Rollback> peer[2] = {
        std::make_unique<Rollback>(start, 0, kDefaultInputDelay, step),
        std::make_unique<Rollback>(start, 1, kDefaultInputDelay, step)};
    struct Sent {
      int32_t arrives;
      uint32_t first;
      std::vector<SideInput> inputs;
      uint32_t ack;
    };
    std::deque<Sent> wire[2];  // wire[s]: on its way to peer s
    uint32_t read[2] = {0, 0}, acked[2] = {0, 0};
    Random net = SeededRandom(c.roundTripMs * 101 + c.lossPercent);
    for (int32_t tick = 0; tick < 3 * int32_t(kMaxFrames); ++tick) {
      for (int32_t s = 0; s < 2; ++s) {
        Rollback& me = *peer[s];
        if (!me.over() && me.AddLocalInput(scripted(s, read[s]))) ++read[s];
        // Everything the other side has not acknowledged, at most a packet's worth.
        const uint32_t from =
            std::max(acked[s], me.localFrames() > uint32_t(kMaxInputsInPacket)
                                   ? me.localFrames() - uint32_t(kMaxInputsInPacket)
                                   : 0u);
        Sent packet = {0, from, me.LocalInputsFrom(from), me.remoteFrames()};
        if (packet.inputs.size() > size_t(kMaxInputsInPacket))
          packet.inputs.resize(kMaxInputsInPacket);
        const int copies = net.next() % 100 < 3 ? 2 : 1;  // now and then a packet comes twice
        for (int k = 0; k < copies; ++k) {
          if (uint32_t(net.next() % 100) < c.lossPercent) continue;
          packet.arrives = tick + int32_t(latency) + (latency ? net.next() % 3 - 1 : 0);
          wire[1 - s].push_back(packet);
        }
        // Whatever has arrived, in the order the wire holds it (jitter reorders it).
        for (auto it = wire[s].begin(); it != wire[s].end();) {
          if (it->arrives > tick) {
            ++it;
            continue;
          }
          for (size_t i = 0; i < it->inputs.size(); ++i)
            me.AddRemoteInput(it->first + uint32_t(i), it->inputs[i]);
          acked[s] = std::max(acked[s], std::min(it->ack, me.localFrames()));
          it = wire[s].erase(it);
        }
        FrameEvents ev;
        me.Advance(ev);
      }
      if (peer[0]->over() && peer[1]->over() && peer[0]->confirmed() == peer[0]->frame() &&
          peer[1]->confirmed() == peer[1]->frame())
        break;
    }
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
