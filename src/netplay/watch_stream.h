// The host's side of watching: each battle of the match streamed to its spectators, those
// connected to the host and (through a lobby) the lobby's, from its start and as the rollback
// confirms its frames. Sending never waits: a watcher that cannot keep up is dropped by the
// link, and the lobby's stream pauses until the lobby asks for it again.
#pragma once

#include <cstdint>
#include <vector>

#include "netplay/enet_link.h"
#include "netplay/packets.h"

// Confirmed frames are sent in runs of at least this many (and the rest at the battle's end).
constexpr uint32_t kWatchRunFrames = 12;

class WatchStream {
 public:
  // A battle begins: start is its WatchStart.
  void Begin(const Message& start);
  // Sends what is new of the battle's confirmed inputs (known: every frame's, from the start),
  // all of it to watchers new since the last call. all: the rest too, however short.
  void Update(EnetLink& link, const std::vector<FrameInput>& known, bool all = false);
  // The battle is over: the rest, and its frames as the players' replays keep them.
  void End(EnetLink& link, const std::vector<FrameInput>& known, uint32_t frames);

  uint32_t streamed() const { return streamed_; }  // frames sent to the host's watchers
  uint32_t lobbyStreamed() const { return lobbySent_; }

 private:
  // Frames [from, to) as WatchInputs messages, each to `send`.
  template <typename Send>
  static void sendFrames(const std::vector<FrameInput>& known, uint32_t from, uint32_t to,
                         Send send);
  bool active_ = false;
  Message start_;
  uint32_t streamed_ = 0;
  // Through the lobby: whether it has the stream now, and how far.
  bool lobbyOn_ = false;
  bool fresh_ = false;  // the battle has just begun: nothing of it sent yet
  uint32_t lobbySent_ = 0;
};
