// Whole online matches on 127.0.0.1, two ends in one process driven the way the online screens
// drive them (pick, battle, the end-of-battle wait, pick again), on a short battle of their own
// so that many rounds run in seconds: rematches over fast and lossy simulated networks, and cuts
// of the network in mid-battle. Every loop is bounded in count and in time.
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "netplay/net_match.h"
#include "support/kit_data.h"

namespace {

uint32_t wallMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

uint16_t freePort(int salt) {
  return uint16_t(20000 + (getpid() * 17 + salt * 1931) % 40000);
}

// A battle of `frames` frames whose state folds in both sides' inputs, so any input the two ends
// disagree on shows in their checkpoints.
Rollback::Step shortBattle(int32_t frames) {
  return [frames](BattleState& s, const FrameInput& in, FrameEvents&) {
    ++s.frame;
    s.phase_frames =
        int32_t(uint32_t(s.phase_frames) * 31u + uint32_t(in.sides[0].keys) * 7u + in.sides[1].keys);
    return s.frame < frames;
  };
}

// One end as the online screens run it.
struct Player {
  NetMatch match;
  enum class Stage { Picking, Battle, Settling } stage = Stage::Picking;
  uint32_t pickDelayMs = 0;  // how long this player takes to pick
  uint32_t pickAtMs = 0;
  bool picked = false;
  uint32_t settleUntilMs = 0;
  int32_t settleTimeouts = 0;  // end-of-battle waits that ran their whole two seconds
  std::vector<std::vector<FrameInput>> replays;
  int32_t side = 0;

  int32_t rounds() const { return int32_t(replays.size()); }

  void drive(uint32_t now, const Rollback::Step& step) {
    if (match.phase() == NetMatch::Phase::Ended) return;
    FrameEvents ev;
    bool stepped = false;
    switch (stage) {
      case Stage::Picking: {
        match.Poll(now, 0);
        match.Heartbeat(now);
        if (match.phase() != NetMatch::Phase::Picking) break;  // still shaking hands
        if (!picked && int32_t(now - pickAtMs) >= 0) {
          match.Pick(rounds() % 8);
          picked = true;
        }
        int32_t l = -1, r = -1;
        if (picked && match.Picks(l, r)) {
          match.BeginBattle(BattleState{}, step);
          stage = Stage::Battle;
        }
        break;
      }
      case Stage::Battle: {
        SideInput in = IdleInput();
        const uint32_t f = match.rollback()->localFrames();
        in.keys = uint16_t((f / 5 + uint32_t(side) * 3 + uint32_t(rounds())) % 64);
        if (!match.BattleFrame(in, now, ev, stepped)) {
          stage = Stage::Settling;
          settleUntilMs = now + 2000;
        }
        break;
      }
      case Stage::Settling:
        if (match.phase() == NetMatch::Phase::Battle && !match.Settled() &&
            int32_t(settleUntilMs - now) > 0) {
          match.BattleFrame(IdleInput(), now, ev, stepped);
          break;
        }
        if (!match.Settled()) ++settleTimeouts;
        replays.push_back(match.ReplayInputs());
        match.EndBattle();
        picked = false;
        pickAtMs = now + pickDelayMs;
        stage = Stage::Picking;
        break;
    }
  }
};

struct Pair {
  Player host, joiner;
  bool start(const NetConditions& network, int salt) {
    MatchConfig h, j;
    h.host = true;
    h.seed = 5;
    h.fingerprint = j.fingerprint = 3;
    j.address = "127.0.0.1";
    h.network = j.network = network;
    h.network.seed = 1;
    j.network.seed = 2;
    host.side = 0;
    joiner.side = 1;
    std::string error;
    for (int tries = 0; tries < 10; ++tries) {
      h.port = j.port = freePort(salt + tries);
      if (host.match.Start(h, error)) return joiner.match.Start(j, error);
    }
    return false;
  }
  // Drives both until done() or the time runs out, a tick every tickUs microseconds at most.
  template <typename Done>
  bool run(const Rollback::Step& step, uint32_t forMs, useconds_t tickUs, Done done) {
    const uint32_t until = wallMs() + forMs;
    for (int tick = 0; tick < 2000000 && int32_t(until - wallMs()) > 0; ++tick) {
      const uint32_t now = wallMs();
      host.drive(now, step);
      joiner.drive(now, step);
      if (done()) return true;
      usleep(tickUs);
    }
    return false;
  }
};

bool same(const std::vector<FrameInput>& a, const std::vector<FrameInput>& b) {
  if (a.size() != b.size()) return false;
  for (size_t f = 0; f < a.size(); ++f)
    for (int s = 0; s < 2; ++s)
      if (a[f].sides[s].keys != b[f].sides[s].keys ||
          a[f].sides[s].joy_direction != b[f].sides[s].joy_direction ||
          a[f].sides[s].joy_buttons != b[f].sides[s].joy_buttons)
        return false;
  return true;
}

}  // namespace

// A hundred rematches, the host picking at once and the joiner a moment later, so that the
// host's pick for the next round often reaches the joiner while it is still ending the last
// battle: none gets stuck, every battle's two replays are the same and whole, and without loss
// no end-of-battle wait runs out its time. With loss the reliable picks and goodbyes are lost
// too and come by ENet's resending.
TEST(Rematch, AHundredRematchesOverFastNetworksNeverFreeze) {
  constexpr int32_t kFrames = 90;
  const Rollback::Step step = shortBattle(kFrames);
  struct Case {
    uint32_t delayMs, lossPercent;
    int32_t rounds;
  } cases[] = {{0, 0, 30}, {1, 0, 25}, {5, 0, 25}, {3, 10, 20}};
  int salt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delayMs) + " ms, " + std::to_string(c.lossPercent) + "%");
    Pair p;
    NetConditions network;
    network.delayMs = c.delayMs;
    network.lossPercent = c.lossPercent;
    ASSERT_TRUE(p.start(network, ++salt));
    p.joiner.pickDelayMs = 3;
    const bool done = p.run(step, 25000, 100, [&] {
      return p.host.rounds() >= c.rounds && p.joiner.rounds() >= c.rounds;
    });
    ASSERT_TRUE(done) << "stuck after " << p.host.rounds() << " and " << p.joiner.rounds()
                      << " rounds: " << p.host.match.endMessage() << " / "
                      << p.joiner.match.endMessage();
    EXPECT_NE(p.host.match.phase(), NetMatch::Phase::Ended) << p.host.match.endMessage();
    EXPECT_NE(p.joiner.match.phase(), NetMatch::Phase::Ended) << p.joiner.match.endMessage();
    for (int32_t r = 0; r < c.rounds; ++r) {
      ASSERT_EQ(p.host.replays[size_t(r)].size(), size_t(kFrames)) << r;
      ASSERT_TRUE(same(p.host.replays[size_t(r)], p.joiner.replays[size_t(r)])) << r;
    }
    if (c.lossPercent == 0) {
      EXPECT_EQ(p.host.settleTimeouts + p.joiner.settleTimeouts, 0);
    } else {
      EXPECT_GT(p.host.match.lost() + p.joiner.match.lost(), 0u);
    }
  }
}

// The network is cut both ways in mid-battle. For three seconds: both ends are interrupted, hold
// (no frame runs), and go on where they were when it comes back; the battle ends with both
// replays whole and the same. For ten: both end the match, saying the connection was lost, with
// the same replay up to a frame both had confirmed.
TEST(Rematch, ACutHoldsTheBattleAndEndsItOnlyWhenItLasts) {
  constexpr int32_t kFrames = 900;
  const Rollback::Step step = shortBattle(kFrames);
  for (const uint32_t cutMs : {3000u, 10000u}) {
    SCOPED_TRACE(cutMs);
    const bool lasts = cutMs > kPeerInterruptMs + kPeerLostMs;
    Pair p;
    NetConditions network;
    network.cutAtMs = 700;
    network.cutForMs = cutMs;
    ASSERT_TRUE(p.start(network, cutMs == 3000 ? 50 : 70));
    bool seen[2] = {false, false};
    uint32_t heldAt[2] = {0, 0};
    bool ranWhileHeld = false;
    uint32_t countdown = UINT32_MAX;
    const bool done = p.run(step, 15000, 2000, [&] {
      Player* ends[2] = {&p.host, &p.joiner};
      for (int s = 0; s < 2; ++s) {
        NetMatch& m = ends[s]->match;
        if (!m.interrupted() || m.rollback() == nullptr) continue;
        const uint32_t frame = m.rollback()->frame();
        if (!seen[s]) heldAt[s] = frame;
        ranWhileHeld = ranWhileHeld || frame != heldAt[s];
        seen[s] = true;
        countdown = std::min(countdown, m.lostInMs(wallMs()));
      }
      if (lasts)
        return p.host.match.phase() == NetMatch::Phase::Ended &&
               p.joiner.match.phase() == NetMatch::Phase::Ended;
      return p.host.rounds() >= 1 && p.joiner.rounds() >= 1;
    });
    ASSERT_TRUE(done) << p.host.match.endMessage() << " / " << p.joiner.match.endMessage();
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_FALSE(ranWhileHeld);
    EXPECT_GT(heldAt[0], 100u);  // in mid-battle
    EXPECT_LT(heldAt[0], uint32_t(kFrames) - 100);
    EXPECT_LT(countdown, kPeerLostMs);
    EXPECT_EQ(p.host.match.interruptions(), 1);
    if (!lasts) {
      EXPECT_FALSE(p.host.match.interrupted());
      ASSERT_EQ(p.host.replays[0].size(), size_t(kFrames));
      EXPECT_TRUE(same(p.host.replays[0], p.joiner.replays[0]));
      continue;
    }
    EXPECT_EQ(p.host.match.endMessage(), kConnectionLost);
    EXPECT_EQ(p.joiner.match.endMessage(), kConnectionLost);
    const std::vector<FrameInput> a = p.host.match.ReplayInputs(), b = p.joiner.match.ReplayInputs();
    EXPECT_GT(a.size(), 60u);
    EXPECT_LE(a.size(), size_t(heldAt[0]));
    EXPECT_TRUE(same(a, b)) << a.size() << " and " << b.size() << " frames";
  }
}
