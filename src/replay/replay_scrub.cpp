// The scrubber's saved states and its jumps.
#include "replay/replay_scrub.h"

#include <algorithm>

#include "battle/fight.h"
#include "fighter/fighter_content.h"
#include "platform/sound_buffer.h"
#include "shell/frame_pacing.h"

// Moves a fight to any frame of its recorded inputs by restoring a saved state and stepping on
// from it. Step and Seek both go through advance, which keeps the frame count, the saves and the
// end in line with the fight's state. The fight and the inputs are held by reference, so both must
// outlive the scrubber, and nothing else should step the fight meanwhile.
ReplayScrubber::ReplayScrubber(Fight& fight, const std::vector<FrameInput>& inputs, uint32_t every)
    : fight_(fight), inputs_(inputs), end_(uint32_t(inputs.size())) {
  every_ = every;
  if (every_ != 0) {
    // Rounded up: 2,000,000 inputs widen a spacing of 300 to 489, while up to 1,228,800 keep it.
    every_ = std::max(every_, uint32_t((inputs.size() + kScrubMaxSaves - 1) / kScrubMaxSaves));
    saves_.reserve(inputs.size() / every_ + 1);
  }
  saves_.push_back(fight.state);
}

bool ReplayScrubber::advance(FrameEvents& events) {
  if (frame_ >= end_) return false;
  const bool more = fight_.Step(inputs_[frame_], events);
  ++frame_;
  if (!more) end_ = frame_;
  // The size test saves a frame only when first reached; passing it again after a jump back adds
  // no duplicate.
  if (every_ != 0 && frame_ % every_ == 0 && frame_ / every_ == saves_.size())
    saves_.push_back(fight_.state);
  const bool going = !onStep || onStep(frame_, fight_.state);
  if (!going) end_ = frame_;
  return going && more;
}

bool ReplayScrubber::Step(FrameEvents& events) {
  events = {};
  return advance(events);
}

bool ReplayScrubber::Seek(uint32_t target) {
  target = std::min(target, end_);
  StopFighterSounds(fight_.state);
  // Capped at the furthest save: with saves at 0, 300 and 600 and the fight at 700, a jump to 950
  // picks 600, then steps on from 700 without restoring.
  const size_t save = every_ != 0 ? std::min(size_t(target / every_), saves_.size() - 1) : 0;
  const uint32_t saved = uint32_t(save) * every_;
  // Stepping on from the state now is shorter when it lies between the save and the target.
  if (frame_ > target || frame_ < saved) {
    fight_.state = saves_[save];
    frame_ = saved;
  }
  FrameEvents dropped;
  while (frame_ < target)
    if (!advance(dropped)) break;
  return frame_ == target;
}

void StopFighterSounds(const BattleState& state) {
  for (const Warrior& w : state.warriors) {
    if (w.content == nullptr) continue;
    for (const LoadedForm& form : w.content->forms)
      for (platform::SoundBuffer* buffer : form.sound_buffers) {
        if (buffer == nullptr) continue;
        buffer->Stop();
        buffer->SetCurrentPosition(0);
      }
  }
}

std::string ReplayClock(uint32_t frames) {
  // Widened to 64 bits before multiplying, so a large frame count cannot overflow.
  const uint64_t seconds = uint64_t(frames) * kFrameMs / 1000;
  const uint64_t s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}
