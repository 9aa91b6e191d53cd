// Two ends of one online match in this process, over the real link on 127.0.0.1, each end's
// packets through the simulated network, and the battle run as the window runs it: one frame
// every 14 ms of wall time, on each end. How many frames a second each end's battle steps, and
// the longest one frame stays on show. For the tests and the benchmarks; the game's data must be
// in the working folder and the game started (headless).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "battle/fight.h"
#include "netplay/net_match.h"

struct PacedSide {
  uint32_t frames = 0;      // battle frames stepped
  double fps = 0;           // of them a second of wall time
  double longestMs = 0;     // the longest time from one step to the next (a frame on show)
  int32_t syncWaits = 0;    // frames waited for time sync
  int32_t windowWaits = 0;  // frames waited at the end of the prediction window
  int32_t rollbacks = 0;
};

struct PacedRun {
  bool ok = false;
  std::string error;
  PacedSide sides[2];  // the host, the joiner
};

constexpr uint32_t kWindowFrameMs = 14;

// lateMs: the joiner's battle starts that much after the host's, as when the host's pick is the
// last and takes the network's delay to reach the joiner.
inline PacedRun PlayPacedPair(uint16_t port, const NetConditions& network, uint32_t durationMs,
                              uint32_t lateMs = 0, int32_t left = 2, int32_t right = 5) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  auto nowMs = [&t0] {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
  };
  PacedRun run;
  NetMatch ends[2];
  MatchConfig configs[2];
  for (int i = 0; i < 2; ++i) {
    configs[i].host = i == 0;
    configs[i].port = port;
    configs[i].address = "127.0.0.1";
    configs[i].fingerprint = 1;
    configs[i].nonce.fill(uint8_t(0x11 * (i + 1)));
    configs[i].seed = 11;
    configs[i].network = network;
    configs[i].network.seed = network.seed + uint32_t(i);
    if (!ends[i].Start(configs[i], run.error)) return run;
  }
  auto bothIn = [&](NetMatch::Phase phase) {
    return ends[0].phase() == phase && ends[1].phase() == phase;
  };
  for (int i = 0; i < 2000 && !bothIn(NetMatch::Phase::Picking); ++i)
    for (NetMatch& e : ends) e.Poll(nowMs(), 1);
  if (!bothIn(NetMatch::Phase::Picking)) {
    run.error = "no handshake: " + ends[0].endMessage() + " / " + ends[1].endMessage();
    return run;
  }
  ends[0].Pick(left);
  ends[1].Pick(right);
  int32_t l = -1, r = -1;
  for (int i = 0; i < 2000 && !(ends[0].Picks(l, r) && ends[1].Picks(l, r)); ++i)
    for (NetMatch& e : ends) e.Poll(nowMs(), 1);
  Fight fights[2];
  for (int i = 0; i < 2; ++i) {
    if (!ends[i].Picks(l, r) || !fights[i].Start(l, r, ends[i].seed(), 3)) {
      run.error = "no battle";
      return run;
    }
  }
  // The window's loop: read the keys, the battle's frame, the picture, and wait for the next
  // 14 ms; the network is heard only in the frame.
  const Clock::time_point start = Clock::now();
  const uint32_t ticks = durationMs / kWindowFrameMs;
  Clock::time_point begun[2] = {start, start}, lastStep[2] = {start, start};
  bool inBattle[2] = {false, false};
  auto begin = [&](int i) {
    const Fight& fight = fights[i];
    ends[i].BeginBattle(fight.state,
                        [&fight](BattleState& s, const FrameInput& in, FrameEvents& ev) {
                          return fight.StepState(s, in, ev);
                        });
    inBattle[i] = true;
    begun[i] = lastStep[i] = Clock::now();
  };
  begin(0);
  auto going = [&] {
    for (int i = 0; i < 2; ++i)
      if (inBattle[i] && (ends[i].phase() != NetMatch::Phase::Battle || ends[i].rollback()->over()))
        return false;
    return ends[1].phase() != NetMatch::Phase::Ended;
  };
  for (uint32_t tick = 0; tick < ticks && going(); ++tick) {
    if (!inBattle[1] && tick * kWindowFrameMs >= lateMs) begin(1);
    for (int i = 0; i < 2; ++i) {
      if (!inBattle[i]) {
        ends[i].Poll(nowMs(), 0);  // still on the picks' screen
        continue;
      }
      // Keys that change every few frames, unlike on the two ends: the peer's guesses go wrong
      // and roll back as in a fight.
      const uint32_t n = ends[i].rollback()->localFrames();
      SideInput in = IdleInput();
      in.keys = uint16_t(((n / 7) * 2654435761u >> (13 + i * 5)) % 64);
      FrameEvents events;
      bool stepped = false;
      ends[i].BattleFrame(in, nowMs(), events, stepped);
      if (!stepped) continue;
      const Clock::time_point at = Clock::now();
      PacedSide& side = run.sides[i];
      ++side.frames;
      side.longestMs = std::max(
          side.longestMs, std::chrono::duration<double, std::milli>(at - lastStep[i]).count());
      lastStep[i] = at;
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(kWindowFrameMs * (tick + 1)));
  }
  for (int i = 0; i < 2; ++i) {
    if (!inBattle[i]) continue;
    PacedSide& side = run.sides[i];
    const double seconds = std::chrono::duration<double>(Clock::now() - begun[i]).count();
    side.fps = seconds > 0 ? side.frames / seconds : 0;
    side.syncWaits = ends[i].syncWaits();
    side.windowWaits = ends[i].rollback()->waited();
    side.rollbacks = ends[i].rollback()->rollbacks();
  }
  run.ok = bothIn(NetMatch::Phase::Battle) && inBattle[1];
  if (!run.ok) run.error = ends[0].endMessage() + " / " + ends[1].endMessage();
  for (NetMatch& e : ends) e.Leave(ByeReason::Left, "done");
  return run;
}
