// A hostile opponent, built from the packet encoders over a plain link, against a host running
// a battle paced as the window paces it: floods of inputs far ahead and of checksums leave the
// host's stores within their fixed sizes and its battle at pace; a checksum for a frame that is
// no checkpoint does not hide a later desync. A watcher that sends inputs and floods changes
// nothing and is dropped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "battle/fight.h"
#include "netplay/net_match.h"
#include "netplay/plain_peer.h"
#include "support/kit_data.h"

namespace {

using Clock = std::chrono::steady_clock;

class HostilePeerTest : public KitGameTest {
 protected:
  void TearDown() override {
    fight.reset();  // its content goes with the game, before the game goes
    KitGameTest::TearDown();
  }
  NetMatch host;
  EnetLink peer;
  std::unique_ptr<Fight> fight = std::make_unique<Fight>();
  Clock::time_point t0 = Clock::now();
  uint32_t heard = 0;  // the host's inputs the peer has, from the start
  uint32_t sent = 0;   // the peer's own inputs made so far (its delay's idle frames first)

  uint32_t now() const {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
  }
  // What the peer hears: the host's inputs, for its acknowledgements.
  void listen() {
    Message m;
    for (int i = 0; i < 1000 && peer.Service(0, m) != EnetLink::Event::None; ++i)
      if (m.kind == MessageKind::Inputs && m.firstFrame <= heard)
        heard = std::max(heard, m.firstFrame + uint32_t(m.inputs.size()));
  }
  // Up to the battle: the peer's hello, the picks; false when the host could not listen.
  uint16_t port = 0;
  bool startBattle() {
    int32_t l = -1, r = -1;
    if (!JoinPlainPeer(host, peer, 0, 2, 5, [this] { return now(); }, &port) ||
        !host.Picks(l, r) || !fight->Start(l, r, host.seed(), 3))
      return false;
    host.BeginBattle(fight->state, [this](BattleState& s, const FrameInput& in, FrameEvents& ev) {
      return fight->StepState(s, in, ev);
    });
    sent = uint32_t(kDefaultInputDelay);
    return true;
  }
  // The peer's own inputs as an honest peer sends them: one more a frame, the unacknowledged
  // ones repeated, and a lead of nothing.
  void sendOwnInput() {
    ++sent;
    Message in;
    in.kind = MessageKind::Inputs;
    in.firstFrame = sent > uint32_t(kMaxInputsInPacket) ? sent - kMaxInputsInPacket : 0;
    in.inputs.assign(sent - in.firstFrame, IdleInput());
    in.ack = heard;
    peer.Send(in, false);
  }
  // One frame of the host, as the window runs it; then the wait to the next 14 ms. True when
  // the host's battle stepped.
  bool hostFrame(Clock::time_point start, uint32_t tick) {
    FrameEvents ev;
    bool stepped = false;
    host.BattleFrame(IdleInput(), now(), ev, stepped);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(14 * (tick + 1)));
    return stepped;
  }
};

TEST_F(HostilePeerTest, FloodsOfInputsAndChecksumsLeaveTheHostBoundedAndAtPace) {
  ASSERT_TRUE(startBattle());
  const Clock::time_point start = Clock::now();
  constexpr uint32_t kTicks = 180;    // 2.5 s
  constexpr int kFloodPerTick = 336;  // 24,000 packets a second of each kind
  uint32_t stepped = 0;
  size_t mostHeld = 0;
  for (uint32_t tick = 0; tick < kTicks && host.phase() == NetMatch::Phase::Battle; ++tick) {
    listen();
    sendOwnInput();
    for (int i = 0; i < kFloodPerTick; ++i) {
      Message far;
      far.kind = MessageKind::Inputs;
      far.firstFrame = sent + 40 + uint32_t(i) * 997;  // past any window, and ever further
      far.inputs.assign(kMaxInputsInPacket, IdleInput());
      peer.Send(far, false);
      Message check;
      check.kind = MessageKind::Check;
      // No checkpoint's, a checkpoint's far ahead, one not made yet, and frame 0's.
      const uint32_t frames[] = {61, 600000, (sent / 60 + 2) * 60, 0};
      check.frame = frames[i % 4];
      check.crc = uint32_t(i);
      peer.Send(check, i % 2 == 0);
    }
    if (hostFrame(start, tick)) ++stepped;
    mostHeld = std::max(mostHeld, host.peerHeld());
  }
  ASSERT_EQ(host.phase(), NetMatch::Phase::Battle) << host.endMessage();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(stepped / seconds, 60.0);
  // What the host keeps of the peer: the checksums waiting, within their slots; of the
  // battle's inputs, only those of the frames both sides have.
  EXPECT_LE(mostHeld, 4u);
  EXPECT_LE(host.ConfirmedInputs().size(), host.rollback()->localFrames());
  EXPECT_GT(host.refused().inputs, 1000u);
  EXPECT_GT(host.refused().checks, 1000u);
  // Refused before they cost anything, they leave the peer's true inputs their budget.
  EXPECT_EQ(host.refused().overBudget, 0u);
}

// A checksum for frame 61 (no checkpoint), then one for frame 6000 (one the peer cannot have),
// then a wrong one for frame 60: the match ends with the desync at frame 60.
TEST_F(HostilePeerTest, AChecksumForAnotherFrameDoesNotHideALaterDesync) {
  ASSERT_TRUE(startBattle());
  const Clock::time_point start = Clock::now();
  bool claimed = false;
  for (uint32_t tick = 0; tick < 400 && host.phase() == NetMatch::Phase::Battle; ++tick) {
    listen();
    sendOwnInput();
    if (!claimed && host.rollback()->localFrames() >= 60 && sent >= 62) {
      for (const uint32_t frame : {61u, 6000u, 60u}) {
        Message check;
        check.kind = MessageKind::Check;
        check.frame = frame;
        check.crc = 0xBAD;
        peer.Send(check, true);
      }
      claimed = true;
    }
    hostFrame(start, tick);
  }
  ASSERT_TRUE(claimed);
  EXPECT_EQ(host.phase(), NetMatch::Phase::Ended);
  EXPECT_EQ(host.endMessage(), "desync at frame 60");
  EXPECT_EQ(host.refused().checks, 2u);
}

}  // namespace

// A spectator at the host is sent the battle's start; then it says what only a player may (its
// own inputs for every frame, checksums, picks, reliably and not) and floods: the host ignores
// it all (the battle's inputs stay the peer's, the match hears none of it) and drops the
// watcher past its strikes, while the battle goes on.
TEST_F(HostilePeerTest, AWatcherSendingInputsChangesNothingAndIsDropped) {
  ASSERT_TRUE(startBattle());
  const ComputerChoices none[2] = {};
  host.WatchBattle(2, 5, 0, SeededRandom(host.seed()), none);
  EnetLink watcher;
  std::string error;
  ASSERT_TRUE(watcher.Join("127.0.0.1", port, error, kWatchConnectData)) << error;
  const Clock::time_point start = Clock::now();
  bool watching = false, dropped = false;
  uint32_t framesSeen = 0, tick = 0;
  for (; tick < 600 && host.phase() == NetMatch::Phase::Battle && !dropped; ++tick) {
    listen();
    sendOwnInput();
    Message m;
    for (int i = 0; i < 100; ++i) {
      const EnetLink::Event e = watcher.Service(0, m);
      if (e == EnetLink::Event::None) break;
      if (e == EnetLink::Event::Disconnected) dropped = true;
      if (e == EnetLink::Event::Connected) {
        Message watch;
        watch.kind = MessageKind::Watch;
        watcher.Send(watch, true);
      }
      if (e == EnetLink::Event::Received && m.kind == MessageKind::WatchStart) watching = true;
      if (e == EnetLink::Event::Received && m.kind == MessageKind::WatchInputs)
        framesSeen = m.firstFrame + uint32_t(m.frames.size());
    }
    if (watching && tick % 4 == 0) {
      // Every key held on both sides, from frame 0 to well past the battle's frame.
      Message inputs;
      inputs.kind = MessageKind::Inputs;
      inputs.firstFrame = 0;
      inputs.inputs.assign(kMaxInputsInPacket, {0x3FF, 0, 0});
      inputs.ack = 5;
      watcher.Send(inputs, false);
      Message check;
      check.kind = MessageKind::Check;
      check.frame = 60;
      check.crc = 0xBAD;
      watcher.Send(check, true);
      Message pick;
      pick.kind = MessageKind::Pick;
      pick.character = 1;
      watcher.Send(pick, true);
    }
    hostFrame(start, tick);
  }
  ASSERT_EQ(host.phase(), NetMatch::Phase::Battle) << host.endMessage();
  EXPECT_TRUE(watching);
  EXPECT_GT(framesSeen, 0u);
  EXPECT_TRUE(dropped);
  const EnetLink::WatcherCounts w = host.watcherCounts();
  EXPECT_EQ(w.watched, 1u);
  EXPECT_EQ(w.dropped, 1u);
  EXPECT_GT(w.ignored, kWatcherStrikes);
  // None of it reached the match: its inputs are the two players' (all idle) and it refused
  // nothing, having heard nothing.
  for (const FrameInput& f : host.ConfirmedInputs())
    ASSERT_EQ(f.sides[1].keys, 0u);
  EXPECT_EQ(host.refused().inputs, 0u);
  EXPECT_EQ(host.refused().checks, 0u);
  EXPECT_EQ(host.refused().overBudget, 0u);
  // With the watcher gone, the match goes on with its opponent.
  const uint32_t confirmed = host.rollback()->confirmed();
  for (uint32_t more = 0; more < 30 && host.phase() == NetMatch::Phase::Battle; ++more, ++tick) {
    listen();
    sendOwnInput();
    hostFrame(start, tick);
  }
  EXPECT_EQ(host.phase(), NetMatch::Phase::Battle) << host.endMessage();
  EXPECT_GT(host.rollback()->confirmed(), confirmed + 10);
}
