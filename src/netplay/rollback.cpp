// The rollback's fixed rings: saved states, inputs by frame, predictions and their repair.
#include "netplay/rollback.h"

#include <algorithm>

Rollback::Rollback(const BattleState& start, int32_t localSide, int32_t delay, Step step)
    : state_(start),
      local_side_(localSide),
      step_(std::move(step)),
      delay_(std::clamp(delay, int32_t(0), kMaxInputDelay)) {
  // The first frames of the delay play on nothing held, on both machines alike.
  for (int32_t i = 0; i < delay_; ++i) local_[i] = IdleInput();
  localKnown_ = uint32_t(delay_);
  for (int32_t i = 0; i < delay_; ++i) AddRemoteInput(uint32_t(i), IdleInput());
}

bool Rollback::AddLocalInput(const SideInput& input) {
  if (localKnown_ > frame_ + uint32_t(delay_)) return false;
  local_[localKnown_ % kInputWindow] = input;
  ++localKnown_;
  noteKnown();
  return true;
}

void Rollback::AddRemoteInput(uint32_t frame, const SideInput& input) {
  if (frame < remoteKnown_) return;
  // The ring holds the window from the first frame not known on both sides: anything past it is
  // further ahead than a peer keeping to the prediction window and the delay can be.
  const uint32_t base = uint32_t(known_.size());
  if (frame - base >= kInputWindow) {
    ++refused_;
    return;
  }
  const uint32_t slot = frame % kInputWindow;
  if (has_[slot]) return;
  remote_[slot] = input;
  has_[slot] = true;
  while (remoteKnown_ - base < kInputWindow && has_[remoteKnown_ % kInputWindow]) ++remoteKnown_;
  if (frame < frame_) {
    const SideInput& guess = predicted_[frame % kStates];
    if (guess.keys != input.keys || guess.joy_direction != input.joy_direction ||
        guess.joy_buttons != input.joy_buttons)
      rollbackFrom_ = std::min(rollbackFrom_, frame);
  }
  noteKnown();
}

void Rollback::noteKnown() {
  const uint32_t upTo = std::min(localKnown_, remoteKnown_);
  for (uint32_t f = uint32_t(known_.size()); f < upTo; ++f) {
    FrameInput in;
    in.sides[local_side_] = local_[f % kInputWindow];
    in.sides[1 - local_side_] = remote_[f % kInputWindow];
    has_[f % kInputWindow] = false;  // the slot is frame f + kInputWindow's now
    known_.push_back(in);
  }
}

SideInput Rollback::localOf(uint32_t frame) const {
  return frame < known_.size() ? known_[frame].sides[local_side_] : local_[frame % kInputWindow];
}

SideInput Rollback::remoteOf(uint32_t frame) const {
  return frame < known_.size() ? known_[frame].sides[1 - local_side_]
                               : remote_[frame % kInputWindow];
}

FrameInput Rollback::inputFor(uint32_t frame) const {
  FrameInput in = {IdleInput(), IdleInput()};
  in.sides[local_side_] = localOf(frame);
  SideInput peer = IdleInput();
  if (frame < remoteKnown_ || has_[frame % kInputWindow]) {
    peer = remoteOf(frame);  // frames run are within the window: the slot is this frame's
  } else if (remoteKnown_ > 0) {
    peer = remoteOf(remoteKnown_ - 1);  // the last known input, held
  }
  in.sides[1 - local_side_] = peer;
  return in;
}

void Rollback::runFrame(FrameEvents& events) {
  const uint32_t f = frame_;
  saved_[f % kStates] = state_;
  const FrameInput in = inputFor(f);
  predicted_[f % kStates] = in.sides[1 - local_side_];
  if (!step_(state_, in, events)) over_ = true;
  ++frame_;
  if (frame_ % kCheckpointEvery == 0) {
    checkFrame_ = frame_;
    checkCrc_ = BattleChecksum(state_);
  }
}

void Rollback::noteConfirmed() {
  if (rollbackFrom_ != UINT32_MAX) return;
  const uint32_t upTo = std::min(frame_, std::min(remoteKnown_, localKnown_));
  for (; confirmed_ < upTo; ++confirmed_) {
    const uint32_t f = confirmed_ + 1;
    // Confirmation trails the frames run by less than kCheckpointEvery: the last checkpoint
    // frame run is this one.
    if (f % kCheckpointEvery == 0 && checkFrame_ == f)
      checkpoints_[checkpointCount_++ % kKeptCheckpoints] = {f, checkCrc_};
  }
}

Rollback::Lookup Rollback::FindCheckpoint(uint32_t frame, uint32_t& crc) const {
  if (frame == 0 || frame % kCheckpointEvery != 0) return Lookup::Gone;
  const uint32_t i = frame / kCheckpointEvery - 1;
  if (i >= checkpointCount_) return Lookup::NotYet;
  if (checkpointCount_ - i > kKeptCheckpoints) return Lookup::Gone;
  crc = checkpoints_[i % kKeptCheckpoints].crc;
  return Lookup::Found;
}

bool Rollback::Advance(FrameEvents& events) {
  events = {};
  if (rollbackFrom_ != UINT32_MAX) {
    // Back to the state before the first frame that went on a wrong guess, and forward again.
    // That frame is at or after the first one whose peer input was unknown, so at most
    // kMaxPrediction frames back: its state is still in the ring.
    const uint32_t target = frame_;
    frame_ = rollbackFrom_;
    state_ = saved_[frame_ % kStates];
    over_ = false;
    rollbackFrom_ = UINT32_MAX;
    ++rollbacks_;
    deepest_ = std::max(deepest_, int32_t(target - frame_));
    FrameEvents again;
    while (frame_ < target && !over_) {
      runFrame(again);
      ++resimulated_;
    }
  }
  noteConfirmed();
  if (over_ || frame_ >= localKnown_) return false;
  if (frame_ >= remoteKnown_ + kMaxPrediction) {  // too far ahead of the peer
    ++waited_;
    return false;
  }
  runFrame(events);
  noteConfirmed();
  return true;
}

std::vector<SideInput> Rollback::LocalInputsFrom(uint32_t from, uint32_t most) const {
  std::vector<SideInput> out;
  for (uint32_t f = from; f < localKnown_ && out.size() < most; ++f) out.push_back(localOf(f));
  return out;
}
