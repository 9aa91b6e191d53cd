// Rollback: two machines' battles, each run on its own input at once and the other's predicted,
// with inputs arriving late, out of order and repeated, end in the state a battle run on the
// true inputs reaches, and agree on every checkpoint on the way; a synctest rolls whole battles
// back by every depth the window allows; inputs outside the window are refused.
#include "netplay/rollback.h"

#include <cstring>
#include <memory>

#include "battle/fight.h"
#include "input/keyboard.h"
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

// The battle's step as online play runs it: both sides steered by input.
Rollback::Step battleStep(const Fight& fight) {
  return [&fight](BattleState& s, const FrameInput& in, FrameEvents& ev) {
    return fight.StepState(s, in, ev);
  };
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
  const Rollback::Step step = battleStep(fight);
  constexpr uint32_t kMaxFrames = 6000;
  // The battle on the true inputs, offline: each side's key read at frame f plays at f + delay.
  struct Truth {
    std::vector<FrameInput> inputs;
    std::vector<uint32_t> crcs;  // after each frame
    BattleState end;
  };
  auto offline = [&](int32_t delay) {
    Truth t;
    std::memcpy(static_cast<void*>(&t.end), &start, sizeof start);  // padding too
    for (uint32_t f = 0; f < kMaxFrames; ++f) {
      FrameInput in = {IdleInput(), IdleInput()};
      for (int32_t side = 0; side < 2; ++side)
        if (f >= uint32_t(delay)) in.sides[side] = scripted(side, f - uint32_t(delay));
      FrameEvents ev;
      const bool more = step(t.end, in, ev);
      t.inputs.push_back(in);
      t.crcs.push_back(BattleChecksum(t.end));
      if (!more) break;
    }
    return t;
  };
  struct Case {
    uint32_t roundTripMs;
    uint32_t lossPercent;
  } cases[] = {{0, 0}, {60, 0}, {150, 0}, {0, 5}, {60, 5}, {150, 5}, {0, 15}, {60, 15}, {150, 15}};
  const Truth truth = offline(kDefaultInputDelay);
  const size_t frames = truth.crcs.size();
  ASSERT_LT(frames, kMaxFrames) << "the scripted battle ends by a knock-out";
  int32_t rolledBack = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roundTripMs) + " ms, " + std::to_string(c.lossPercent) + " %");
    WireRun run = PlayOverWire(start, step, kDefaultInputDelay,
                               {c.roundTripMs, c.lossPercent, c.roundTripMs * 101 + c.lossPercent},
                               scripted, 3 * int32_t(kMaxFrames));
    const std::unique_ptr<Rollback>* peer = run.peers;
    for (int32_t s = 0; s < 2; ++s) {
      SCOPED_TRACE("side " + std::to_string(s));
      const Rollback& r = *peer[s];
      ASSERT_TRUE(r.over());
      ASSERT_EQ(r.confirmed(), frames);
      ASSERT_EQ(r.frame(), frames);
      EXPECT_EQ(std::memcmp(&r.state(), &truth.end, sizeof(BattleState)), 0);
      // Every confirmed input is the true one (the peer's inputs may run past the end).
      const std::vector<FrameInput>& known = r.KnownInputs();
      ASSERT_GE(known.size(), frames);
      for (size_t f = 0; f < frames; ++f)
        ASSERT_EQ(std::memcmp(&known[f], &truth.inputs[f], sizeof(FrameInput)), 0) << f;
      // The checkpoints still kept are the true battle's.
      ASSERT_EQ(r.checkpointCount(), frames / Rollback::kCheckpointEvery);
      const uint32_t count = r.checkpointCount();
      for (uint32_t i = count > Rollback::kKeptCheckpoints ? count - Rollback::kKeptCheckpoints : 0;
           i < count; ++i) {
        const Rollback::Checkpoint k = r.CheckpointAt(i);
        ASSERT_EQ(k.frame, (i + 1) * Rollback::kCheckpointEvery);
        ASSERT_EQ(k.crc, truth.crcs[k.frame - 1]) << "frame " << k.frame;
      }
      EXPECT_EQ(r.refused(), 0u);
      rolledBack += r.rollbacks();
    }
  }
  EXPECT_GT(rolledBack, 0) << "late inputs were predicted and repaired";
}

// A synctest: whole battles with random keys, joystick directions and buttons on both sides
// (each changing alone now and then), the peer's input of each frame arriving from 3 frames
// early to kMaxPrediction frames late and so out of order, so that most frames roll back, by
// every depth the window allows. Each frame's last run is the true battle's frame, state for
// state.
TEST_F(RollbackTest, SynctestRollsWholeBattlesBackByEveryDepth) {
  struct Case {
    int32_t first, second;
    int32_t localSide;
    int32_t delay;
    uint32_t seed;
  } cases[] = {{2, 5, 0, 2, 11}, {0, 4, 1, 0, 12}, {3, 1, 0, 6, 13}};
  constexpr uint32_t kMaxFrames = 30000;
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    Fight fight;
    ASSERT_TRUE(fight.Start(c.first, c.second, c.seed, 3));
    const BattleState start = fight.state;
    // Each side's input by frame: held, or one of keys, direction and buttons changed at random.
    Random random = SeededRandom(c.seed);
    std::vector<FrameInput> inputs;
    FrameInput held = {IdleInput(), IdleInput()};
    for (uint32_t f = 0; f < kMaxFrames + kMaxPrediction; ++f) {
      for (SideInput& side : held.sides) {
        switch (random.next() % 6) {
          case 0:
            side.keys = uint16_t(random.next() % 1024);
            break;
          case 1:
            side.joy_direction = uint8_t(random.next() % 9);
            break;
          case 2:
            side.joy_buttons = uint8_t(random.next() % 64);
            break;
          default:
            break;
        }
      }
      inputs.push_back(f < uint32_t(c.delay) ? FrameInput{IdleInput(), IdleInput()} : held);
    }
    const Rollback::Step step = battleStep(fight);
    // The straight run.
    std::vector<uint32_t> straight;
    BattleState end;
    std::memcpy(static_cast<void*>(&end), &start, sizeof start);
    for (uint32_t f = 0; f < kMaxFrames; ++f) {
      FrameEvents ev;
      const bool more = step(end, inputs[f], ev);
      straight.push_back(BattleChecksum(end));
      if (!more) break;
    }
    const size_t frames = straight.size();
    ASSERT_LT(frames, kMaxFrames) << "the battle ends";

    // The same battle through the rollback; the checksum of each frame's latest run.
    std::vector<uint32_t> lastRun(kMaxFrames + kMaxPrediction, 0);
    Rollback r(start, c.localSide, c.delay,
               [&](BattleState& s, const FrameInput& in, FrameEvents& ev) {
                 const uint32_t f = uint32_t(s.frame - start.frame);
                 const bool more = step(s, in, ev);
                 lastRun[f] = BattleChecksum(s);
                 return more;
               });
    const int32_t peer = 1 - c.localSide;
    std::vector<int32_t> lag(inputs.size());
    for (int32_t& l : lag) l = int32_t(random.next() % (kMaxPrediction + 4)) - 3;  // -3 .. 10
    std::vector<bool> sent(inputs.size(), false);
    for (uint32_t f = 0; f < uint32_t(c.delay); ++f) sent[f] = true;  // the delay's idle frames
    for (int32_t tick = 0; tick < 4 * int32_t(kMaxFrames); ++tick) {
      if (r.localFrames() < inputs.size())
        r.AddLocalInput(inputs[r.localFrames()].sides[c.localSide]);
      const uint32_t upTo = std::min(r.frame() + 4, uint32_t(inputs.size()));
      for (uint32_t f = r.remoteFrames(); f < upTo; ++f) {
        if (!sent[f] && int64_t(f) + lag[f] <= int64_t(r.frame())) {
          r.AddRemoteInput(f, inputs[f].sides[peer]);
          sent[f] = true;
        }
      }
      FrameEvents ev;
      r.Advance(ev);
      if (r.over() && r.confirmed() == r.frame()) break;
    }
    ASSERT_TRUE(r.over());
    ASSERT_EQ(r.frame(), frames);
    for (size_t f = 0; f < frames; ++f) ASSERT_EQ(lastRun[f], straight[f]) << "frame " << f + 1;
    EXPECT_EQ(std::memcmp(&r.state(), &end, sizeof end), 0);
    EXPECT_GT(r.rollbacks(), int32_t(frames / 3)) << "most frames went on a wrong guess";
    EXPECT_EQ(r.deepest(), kMaxPrediction);
    EXPECT_EQ(r.refused(), 0u);
  }
}

namespace {

// A rollback over a stand-in battle whose step notes the peer's input of each frame it runs
// (the state's frame says which).
struct Recorded {
  std::vector<SideInput> seen = std::vector<SideInput>(64, IdleInput());
  int32_t steps = 0;
  Rollback rollback;
  explicit Recorded(int32_t delay)
      : rollback(BattleState{}, 0, delay,
                 [this](BattleState& s, const FrameInput& in, FrameEvents&) {
                   seen[size_t(s.frame) % seen.size()] = in.sides[1];
                   ++s.frame;
                   ++steps;
                   return true;
                 }) {}
};

SideInput keys(uint16_t k) {
  SideInput in = IdleInput();
  in.keys = k;
  return in;
}

bool same(const SideInput& a, const SideInput& b) {
  return a.keys == b.keys && a.joy_direction == b.joy_direction && a.joy_buttons == b.joy_buttons;
}

}  // namespace

// A frame's first input stands; the window runs kInputWindow frames from the first frame not
// known on both sides: its last frame is taken, anything past it refused and counted, and the
// frames it would have landed on in the ring still take their own inputs.
TEST(RollbackInput, TakesEachFrameOnceAndRefusesFramesOutsideTheWindow) {
  Recorded run(2);
  Rollback& r = run.rollback;
  const uint32_t window = Rollback::kInputWindow;
  r.AddRemoteInput(2, keys(1));
  r.AddRemoteInput(2, keys(2));  // a repeat of frame 2 with other keys: the first stands
  EXPECT_EQ(r.remoteFrames(), 3u);
  // Frames 0 and 1 are known on both sides: the window is frames 2 .. 2 + window - 1.
  const uint32_t wild[] = {2 + window, 3 + window, 5 + 2 * window, 4000000000u, UINT32_MAX};
  for (const uint32_t f : wild) r.AddRemoteInput(f, keys(0x3FF));
  EXPECT_EQ(r.refused(), uint32_t(std::size(wild)));
  r.AddRemoteInput(1 + window, keys(7));  // the window's last frame
  EXPECT_EQ(r.refused(), uint32_t(std::size(wild)));
  for (uint32_t f = 3; f < 12; ++f) r.AddRemoteInput(f, keys(uint16_t(100 + f)));
  EXPECT_EQ(r.remoteFrames(), 12u);
  EXPECT_TRUE(r.AddLocalInput(IdleInput()));
  EXPECT_FALSE(r.AddLocalInput(IdleInput()));  // the delay's worth is already waiting
  FrameEvents ev;
  for (uint32_t f = 0; f < 10; ++f) {
    EXPECT_TRUE(r.Advance(ev)) << f;
    r.AddLocalInput(IdleInput());
  }
  ASSERT_EQ(run.steps, 10);
  EXPECT_EQ(run.seen[2].keys, 1);
  for (uint32_t f = 3; f < 10; ++f) EXPECT_EQ(run.seen[f].keys, 100 + f) << f;
  EXPECT_EQ(r.rollbacks(), 0);
  ASSERT_EQ(r.KnownInputs().size(), 12u);
  EXPECT_EQ(r.KnownInputs()[5].sides[1].keys, 105);
}

// A late input that differs from the prediction (the last known input, held) in any one of its
// fields rolls back to its frame, and the frames run again take it; one equal to the
// prediction costs nothing.
TEST(RollbackInput, AnyChangeOfThePeersInputIsRepaired) {
  SideInput dir = IdleInput(), buttons = IdleInput();
  dir.joy_direction = uint8_t(kJoyLeft);
  buttons.joy_buttons = 4;
  struct Case {
    const char* what;
    SideInput late;
    int32_t rollbacks;
  } cases[] = {{"keys", keys(16), 1},
               {"joystick direction", dir, 1},
               {"joystick buttons", buttons, 1},
               {"nothing", IdleInput(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorded run(0);
    Rollback& r = run.rollback;
    FrameEvents ev;
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(r.AddLocalInput(IdleInput()));
      ASSERT_TRUE(r.Advance(ev));  // frames 0 .. 4 on the held (idle) prediction
    }
    r.AddRemoteInput(0, IdleInput());
    r.AddRemoteInput(1, c.late);
    ASSERT_TRUE(r.AddLocalInput(IdleInput()));
    ASSERT_TRUE(r.Advance(ev));
    EXPECT_EQ(r.rollbacks(), c.rollbacks);
    EXPECT_EQ(r.resimulated(), 4 * c.rollbacks);
    // Frame 1 took the true input, and the frames after it hold it.
    for (size_t f = 1; f < 6; ++f) EXPECT_TRUE(same(run.seen[f], c.late)) << f;
    EXPECT_EQ(r.confirmed(), 2u);
  }
}
