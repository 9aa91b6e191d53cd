// The simulated network between two rollback machines.
#include "netplay/wire_sim.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "netplay/packets.h"
#include "shell/frame_pacing.h"
#include "shell/random.h"

namespace {

// One packet under way: first is the frame of inputs[0], ack the sender's count of contiguous
// inputs from the receiver.
struct Sent {
  int32_t arrives;  // the tick it gets there
  uint32_t first;
  std::vector<SideInput> inputs;
  uint32_t ack;
};

}  // namespace

// Machine 0 goes first in each tick, so at zero latency its packet arrives within the tick, while
// machine 1's waits for the next.
WireRun PlayOverWire(const BattleState& start, const Rollback::Step& step, int32_t delay,
                     const WireConditions& c,
                     const std::function<SideInput(int32_t, uint32_t)>& keys, int32_t maxTicks) {
  WireRun run;
  for (int32_t s = 0; s < 2; ++s) run.peers[s] = std::make_unique<Rollback>(start, s, delay, step);
  const int32_t latency = int32_t((c.roundTripMs / 2 + kFrameMs - 1) / kFrameMs);  // frames one way
  std::deque<Sent> wire[2];  // wire[s]: on its way to machine s
  uint32_t read[2] = {0, 0}, acked[2] = {0, 0};
  Random net = SeededRandom(c.seed);
  for (run.ticks = 0; run.ticks < maxTicks; ++run.ticks) {
    const int32_t tick = run.ticks;
    for (int32_t s = 0; s < 2; ++s) {
      Rollback& me = *run.peers[s];
      // A reading that isn't taken keeps its number and is asked for again next tick.
      if (!me.over() && me.AddLocalInput(keys(s, read[s]))) ++read[s];
      const uint32_t known = me.localFrames();
      // The comparison comes first because known - 24 would wrap while fewer inputs are known.
      const uint32_t from = std::max(acked[s], known > uint32_t(kMaxInputsInPacket)
                                                   ? known - uint32_t(kMaxInputsInPacket)
                                                   : 0u);
      Sent packet = {0, from, me.LocalInputsFrom(from), me.remoteFrames()};
      if (packet.inputs.size() > size_t(kMaxInputsInPacket))
        packet.inputs.resize(kMaxInputsInPacket);
      const int copies = net.next() % 100 < 3 ? 2 : 1;  // now and then a packet comes twice
      for (int k = 0; k < copies; ++k) {
        // Loss is drawn for each copy, so one of a pair can still get through.
        if (uint32_t(net.next() % 100) < c.lossPercent) continue;
        // Jitter is one tick either way: a latency of 3 gives 2, 3 or 4.
        packet.arrives = tick + latency + (latency > 0 ? net.next() % 3 - 1 : 0);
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
        // Acknowledgements can arrive out of order; a late 9 after 12 must not move this back.
        acked[s] = std::max(acked[s], std::min(it->ack, me.localFrames()));
        it = wire[s].erase(it);
      }
      FrameEvents ev;
      me.Advance(ev);
    }
    const Rollback &a = *run.peers[0], &b = *run.peers[1];
    // A battle can end on a guessed input and be reopened by a rollback, so both must also have
    // confirmed every frame they ran.
    if (a.over() && b.over() && a.confirmed() == a.frame() && b.confirmed() == b.frame()) break;
  }
  return run;
}
