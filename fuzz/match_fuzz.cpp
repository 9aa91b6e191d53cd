// Fuzz target: a live match fed arbitrary message sequences. A host on 127.0.0.1 takes a peer
// built from the packet encoders through the handshake and the picks into a battle; then the
// input's messages go to it from that peer, one after another (each a byte saying which channel
// and the message's own bytes), with the host's frames run between them. Whatever comes, the
// host must neither fail nor keep more of what the peer sent than its fixed stores hold.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "netplay/net_match.h"
#include "netplay/plain_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The battle under the match stands in for the game's: each frame counts, none ends it.
bool countFrame(BattleState& s, const FrameInput&, FrameEvents& events) {
  events = {};
  ++s.frame;
  return true;
}

struct Live {
  NetMatch host;
  EnetLink peer;
  BattleState start;
  Clock::time_point t0 = Clock::now();
  uint32_t now() const {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
  }
  // Up to the battle; false when the host could not listen or the handshake did not go through.
  bool begin(int salt) {
    std::memset(static_cast<void*>(&start), 0, sizeof start);
    if (!JoinPlainPeer(host, peer, salt, 2, 5, [this] { return now(); })) return false;
    host.BeginBattle(start, countFrame);
    return true;
  }
};

int runs = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto live = std::make_unique<Live>();
  if (!live->begin(runs++ % 64)) return 0;  // no port to be had: nothing to learn from this input
  size_t at = 0;
  for (int sent = 0; at + 3 <= size && sent < 64; ++sent) {
    const bool reliable = (data[at] & 1) != 0;
    const size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
    at += 3;
    if (length > size - at) break;
    Message m;
    const bool decoded = DecodeMessage(data + at, length, m);
    at += length;
    if (decoded) live->peer.Send(m, reliable);
    FrameEvents events;
    bool stepped = false;
    live->host.BattleFrame(IdleInput(), live->now(), events, stepped);
    Message heard;
    live->peer.Service(0, heard);
    if (live->host.phase() == NetMatch::Phase::Ended) break;
    // What the peer sent is held in fixed stores only.
    if (live->host.peerHeld() > 64) __builtin_trap();
  }
  return 0;
}
