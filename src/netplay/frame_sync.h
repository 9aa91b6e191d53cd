// Time synchronisation of the two machines running one online battle, by frame advantage: each
// side's lead over what it has heard of the other (frames run, less the peer's inputs known).
// The network's delay adds alike to both sides' leads, so half the difference of the two is how
// far this side runs ahead of the peer in time, whatever the round trip. Only the side further
// ahead waits, a frame at a time and never two waits close together; that also takes up the
// drift of two clocks.
#pragma once

#include <cstdint>

class FrameSync {
 public:
  static constexpr int32_t kSamples = 16;       // each side's advantage is averaged over this many
  static constexpr int32_t kSpacing = 8;        // frames at least from one wait to the next
  static constexpr int32_t kMaxRoundTrip = 64;  // frames a round trip is taken to last at most

  // This side's advantage, once a frame (as sent to the peer).
  void Local(int32_t advantage);
  // The peer's, as its packets bring it.
  void Remote(int32_t advantage);
  // Once a frame: true when this frame is to wait. roundTripFrames: how many frames a message
  // takes there and back (the peer's answer to a wait shows only after it).
  bool Wait(int32_t roundTripFrames);

  // How far this side runs ahead of the peer, in frames, by the samples so far, less what the
  // waits not yet seen in them have made up (0 before both sides have a sample).
  double Ahead(int32_t roundTripFrames) const;
  int32_t waits() const { return waits_; }

 private:
  static constexpr int32_t kKeptWaits = 16;  // more than fit in the longest window
  int32_t local_[kSamples] = {};
  int32_t remote_[kSamples] = {};
  int32_t localCount_ = 0;  // samples taken (the ring holds the newest kSamples)
  int32_t remoteCount_ = 0;
  int64_t tick_ = 0;  // Wait calls so far
  // The first leads of both sides grow until each hears the other at all: the samples are
  // started again a round trip after the peer's first, and none waits before.
  int64_t firstRemoteTick_ = -1;
  bool settled_ = false;
  int64_t waitedAt_[kKeptWaits] = {};  // the ticks of the newest waits
  int32_t waits_ = 0;
};
