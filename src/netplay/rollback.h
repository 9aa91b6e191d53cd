// Rollback for online play: the battle runs at once on the local player's input and a
// prediction of the peer's (its last known input held); when the peer's real input for a frame
// already run arrives and differs, the state saved before that frame is restored and the frames
// since are run again, within the same call.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/battle_state.h"
#include "input/frame_input.h"

constexpr int32_t kDefaultInputDelay = 2;
constexpr int32_t kMaxInputDelay = 6;
constexpr int32_t kMaxPrediction = 8;  // frames run ahead of the peer's last known input

class Rollback {
 public:
  // One frame of the battle: steps the state on the input; false once the battle is over. It
  // fills events; the frame's checksum is taken after it.
  using Step = std::function<bool(BattleState&, const FrameInput&, FrameEvents&)>;

  // localSide: 0 for the left fighter (the host), 1 for the right. delay: frames between a
  // key read and the frame it plays in.
  Rollback(const BattleState& start, int32_t localSide, int32_t delay, Step step);

  // The local player's input read this frame: it plays in frame localFrames(), `delay` frames
  // after the frame being run. False (and not taken) while that many are already waiting, when
  // the battle has had to wait for the peer.
  bool AddLocalInput(const SideInput& input);
  // The peer's input for one frame, as the network delivers it: in any order, repeated or late;
  // a frame already known is ignored.
  void AddRemoteInput(uint32_t frame, const SideInput& input);

  // Runs the next frame when the prediction window allows: first any rollback a late input
  // called for (those frames' events are dropped: they were heard already), then the frame, its
  // events in events. False when it has to wait for the peer (or the battle is over).
  bool Advance(FrameEvents& events);

  const BattleState& state() const { return state_; }
  uint32_t frame() const { return frame_; }          // frames run
  uint32_t confirmed() const { return confirmed_; }  // frames run on real input from both
  uint32_t localFrames() const { return uint32_t(local_.size()); }  // local inputs known
  uint32_t remoteFrames() const { return remoteKnown_; }            // contiguous peer inputs known
  bool over() const { return over_; }
  int32_t rollbacks() const { return rollbacks_; }      // how many times it rolled back
  int32_t resimulated() const { return resimulated_; }  // frames run again in all
  int32_t deepest() const { return deepest_; }          // the most frames one rollback ran again
  int32_t waited() const { return waited_; }            // calls that waited for the peer
  // The checksum of the state after every kCheckpointEvery-th frame once both inputs of every
  // frame up to it are known and run: (frame, checksum), in order. Both machines must agree.
  struct Checkpoint {
    uint32_t frame;
    uint32_t crc;
  };
  static constexpr uint32_t kCheckpointEvery = 60;
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }
  // The checksum after every confirmed frame: entry f for frame f + 1.
  const std::vector<uint32_t>& confirmedChecksums() const { return confirmedCrcs_; }
  // Both sides' input of a frame; the true one for frames below confirmed().
  FrameInput InputOf(uint32_t frame) const { return inputFor(frame); }
  // The local inputs from frame `from` on (for packets that resend what the peer may lack).
  std::vector<SideInput> LocalInputsFrom(uint32_t from) const;

 private:
  static constexpr size_t kRing = kMaxPrediction + kMaxInputDelay + 2;
  FrameInput inputFor(uint32_t frame) const;
  void runFrame(FrameEvents& events);
  void noteConfirmed();

  BattleState state_;
  int32_t local_side_;
  Step step_;
  uint32_t frame_ = 0;
  uint32_t confirmed_ = 0;
  uint32_t remoteKnown_ = 0;       // peer inputs 0 .. remoteKnown_-1 all known
  std::vector<SideInput> local_;   // by frame
  std::vector<SideInput> remote_;  // by frame (known where has_)
  std::vector<uint8_t> has_;
  std::vector<SideInput> predicted_;    // what each run frame took for the peer
  uint32_t rollbackFrom_ = UINT32_MAX;  // earliest frame whose prediction was wrong
  BattleState saved_[kRing];            // the state before frame f at f % kRing
  uint32_t crc_[kRing] = {};            // the checksum after frame f (1-based) at f % kRing
  std::vector<Checkpoint> checkpoints_;
  std::vector<uint32_t> confirmedCrcs_;
  int32_t delay_;
  bool over_ = false;
  int32_t rollbacks_ = 0;
  int32_t resimulated_ = 0;
  int32_t deepest_ = 0;
  int32_t waited_ = 0;
};
