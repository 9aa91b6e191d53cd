// The rollback ring: saved states, inputs by frame, predictions and their repair.
#include "netplay/rollback.h"

#include <algorithm>
#include <cstddef>

Rollback::Rollback(const BattleState& start, int32_t localSide, int32_t delay, Step step)
    : state_(start), local_side_(localSide), step_(std::move(step)), delay_(delay) {
  // The first frames of the delay play on nothing held, on both machines alike.
  for (int32_t i = 0; i < delay; ++i) local_.push_back(IdleInput());
  for (int32_t i = 0; i < delay; ++i) AddRemoteInput(uint32_t(i), IdleInput());
}

bool Rollback::AddLocalInput(const SideInput& input) {
  if (local_.size() > size_t(frame_) + size_t(delay_)) return false;
  local_.push_back(input);
  return true;
}

void Rollback::AddRemoteInput(uint32_t frame, const SideInput& input) {
  // Far beyond anything the window lets the peer run ahead: a damaged or hostile packet.
  if (frame > remoteKnown_ + 4 * kMaxPrediction + kMaxInputDelay) return;
  if (frame >= remote_.size()) {
    remote_.resize(frame + 1);
    has_.resize(frame + 1, 0);
  }
  if (has_[frame]) return;
  remote_[frame] = input;
  has_[frame] = 1;
  while (remoteKnown_ < has_.size() && has_[remoteKnown_]) ++remoteKnown_;
  if (frame < frame_) {
    const SideInput& guess = predicted_[frame];
    if (guess.keys != input.keys || guess.joy_direction != input.joy_direction ||
        guess.joy_buttons != input.joy_buttons)
      rollbackFrom_ = std::min(rollbackFrom_, frame);
  }
}

FrameInput Rollback::inputFor(uint32_t frame) const {
  FrameInput in = {IdleInput(), IdleInput()};
  in.sides[local_side_] = local_[frame];
  SideInput peer = IdleInput();
  if (frame < has_.size() && has_[frame]) {
    peer = remote_[frame];
  } else if (remoteKnown_ > 0) {
    peer = remote_[remoteKnown_ - 1];  // the last known input, held
  }
  in.sides[1 - local_side_] = peer;
  return in;
}

void Rollback::runFrame(FrameEvents& events) {
  const uint32_t f = frame_;
  saved_[f % kRing] = state_;
  const FrameInput in = inputFor(f);
  if (predicted_.size() <= f) predicted_.resize(f + 1);
  predicted_[f] = in.sides[1 - local_side_];
  if (!step_(state_, in, events)) over_ = true;
  ++frame_;
  crc_[frame_ % kRing] = BattleChecksum(state_);
}

void Rollback::noteConfirmed() {
  const uint32_t upTo = std::min(frame_, std::min(remoteKnown_, uint32_t(local_.size())));
  if (rollbackFrom_ != UINT32_MAX) return;
  for (; confirmed_ < upTo; ++confirmed_) {
    const uint32_t f = confirmed_ + 1;
    confirmedCrcs_.push_back(crc_[f % kRing]);
    if (f % kCheckpointEvery == 0) checkpoints_.push_back({f, crc_[f % kRing]});
  }
}

bool Rollback::Advance(FrameEvents& events) {
  events = {};
  if (rollbackFrom_ != UINT32_MAX) {
    // Back to the state before the first frame that went on a wrong guess, and forward again.
    const uint32_t target = frame_;
    frame_ = rollbackFrom_;
    state_ = saved_[frame_ % kRing];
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
  if (over_ || frame_ >= local_.size()) return false;
  if (frame_ >= remoteKnown_ + kMaxPrediction) {  // too far ahead of the peer
    ++waited_;
    return false;
  }
  runFrame(events);
  noteConfirmed();
  return true;
}

std::vector<SideInput> Rollback::LocalInputsFrom(uint32_t from) const {
  if (from >= local_.size()) return {};
  return {local_.begin() + std::ptrdiff_t(from), local_.end()};
}
