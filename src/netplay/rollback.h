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
constexpr int32_t kMaxPrediction = 10;  // frames run ahead of the peer's last known input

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
  uint32_t localFrames() const { return localKnown_; }    // local inputs known
  uint32_t remoteFrames() const { return remoteKnown_; }  // contiguous peer inputs known
  bool over() const { return over_; }
  int32_t rollbacks() const { return rollbacks_; }      // how many times it rolled back
  int32_t resimulated() const { return resimulated_; }  // frames run again in all
  int32_t deepest() const { return deepest_; }          // the most frames one rollback ran again
  int32_t waited() const { return waited_; }            // calls that waited for the peer
  // Peer inputs refused for a frame at or past kInputWindow frames after the first frame whose
  // two inputs are not both known yet: no peer that keeps to the window sends them.
  uint32_t refused() const { return refused_; }

  // The checksum of the state after every kCheckpointEvery-th frame once both inputs of every
  // frame up to it are known and run. Both machines must agree. Only the newest
  // kKeptCheckpoints are kept.
  struct Checkpoint {
    uint32_t frame;
    uint32_t crc;
  };
  static constexpr uint32_t kCheckpointEvery = 60;
  static constexpr uint32_t kKeptCheckpoints = 32;
  uint32_t checkpointCount() const { return checkpointCount_; }  // made so far
  // Checkpoint i (0-based: frame (i + 1) * kCheckpointEvery), for i from
  // checkpointCount() - kKeptCheckpoints (or 0) to checkpointCount() - 1.
  Checkpoint CheckpointAt(uint32_t i) const { return checkpoints_[i % kKeptCheckpoints]; }
  enum class Lookup { Found, NotYet, Gone };
  // This machine's checksum of a checkpoint frame: NotYet while it is not confirmed here, Gone
  // when it is no longer kept or the frame is no checkpoint's.
  Lookup FindCheckpoint(uint32_t frame, uint32_t& crc) const;

  // Both sides' true input of every frame from the start for which both are known here (this
  // may run past the frames run so far), in order: the battle's replay.
  const std::vector<FrameInput>& KnownInputs() const { return known_; }
  // The local inputs from frame `from` on, at most `most` of them (for packets that resend what
  // the peer may lack).
  std::vector<SideInput> LocalInputsFrom(uint32_t from, uint32_t most = UINT32_MAX) const;

  // How far inputs are held ahead of KnownInputs(): the peer's inputs for frames up to the
  // prediction window past our inputs, ours up to the window and the delay past theirs.
  static constexpr uint32_t kInputWindow = 2 * (kMaxPrediction + kMaxInputDelay + 1);

 private:
  static constexpr uint32_t kStates = kMaxPrediction + 1;
  FrameInput inputFor(uint32_t frame) const;
  SideInput localOf(uint32_t frame) const;   // frame < localKnown_
  SideInput remoteOf(uint32_t frame) const;  // frame < remoteKnown_ or held at its slot
  void noteKnown();
  void runFrame(FrameEvents& events);
  void noteConfirmed();

  BattleState state_;
  int32_t local_side_;
  Step step_;
  int32_t delay_;
  uint32_t frame_ = 0;
  uint32_t confirmed_ = 0;
  uint32_t localKnown_ = 0;   // local inputs 0 .. localKnown_-1 known
  uint32_t remoteKnown_ = 0;  // peer inputs 0 .. remoteKnown_-1 all known
  // Inputs of frames from known_.size() on (both sides' inputs of earlier ones are in known_),
  // frame f at f % kInputWindow.
  SideInput local_[kInputWindow] = {};
  SideInput remote_[kInputWindow] = {};
  bool has_[kInputWindow] = {};  // remote_ holds the peer's input of its frame
  std::vector<FrameInput> known_;
  SideInput predicted_[kStates] = {};   // what run frame f took for the peer, at f % kStates
  BattleState saved_[kStates];          // the state before frame f at f % kStates
  uint32_t rollbackFrom_ = UINT32_MAX;  // earliest frame whose prediction was wrong
  uint32_t checkFrame_ = 0;             // the last checkpoint frame run, and its checksum
  uint32_t checkCrc_ = 0;
  Checkpoint checkpoints_[kKeptCheckpoints] = {};
  uint32_t checkpointCount_ = 0;
  bool over_ = false;
  int32_t rollbacks_ = 0;
  int32_t resimulated_ = 0;
  int32_t deepest_ = 0;
  int32_t waited_ = 0;
  uint32_t refused_ = 0;
};
