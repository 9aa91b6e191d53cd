// Moving through a replay: its battle stepped forward frame by frame from the stored inputs, and
// taken to any frame at once by restoring the state saved at or before it and stepping silently
// from there. States are saved as frames are first reached, every so many frames, so the saves
// are always the frames 0, every, 2 every... up to the furthest reached.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "input/frame_input.h"

class Fight;

// Frames between saved states: a jump restores one and steps at most this many frames
// (see the README's figures).
constexpr uint32_t kScrubSaveEvery = 300;
// The most states kept; a longer replay saves further apart, so it never holds more.
constexpr uint32_t kScrubMaxSaves = 4096;

class ReplayScrubber {
 public:
  // fight: started on the replay's header, its state the replay's start (frame 0); inputs: the
  // replay's, one a frame. every: frames between saved states (0: the start's alone).
  ReplayScrubber(Fight& fight, const std::vector<FrameInput>& inputs,
                 uint32_t every = kScrubSaveEvery);

  // Frames stepped to the state now in the fight, and the replay's length.
  uint32_t frame() const { return frame_; }
  uint32_t frames() const { return uint32_t(inputs_.size()); }
  // The fight ran out of frames before the inputs did: the end is where it stopped.
  uint32_t end() const { return end_; }
  uint32_t every() const { return every_; }
  size_t saves() const { return saves_.size(); }

  // Called after every frame stepped, forward or in a jump, with the frames stepped and the
  // state; false stops the stepping there (a checksum that differs).
  std::function<bool(uint32_t, const BattleState&)> onStep;

  // One frame forward, its events in events; false at the end (nothing stepped), once the fight
  // is over or onStep stopped it.
  bool Step(FrameEvents& events);
  // To frame target (at most the end): the saved state at or before it restored (or the state
  // now when that is nearer) and the frames to it stepped with their events dropped; the sounds
  // the fighters were playing are stopped. False when onStep stopped it short.
  bool Seek(uint32_t target);

 private:
  bool advance(FrameEvents& events);

  Fight& fight_;
  const std::vector<FrameInput>& inputs_;
  uint32_t every_;
  uint32_t frame_ = 0;
  uint32_t end_;
  std::vector<BattleState> saves_;  // save i: the state after i * every_ frames
};

// Every sound of both fighters' banks stopped and rewound (nothing without a sound device).
void StopFighterSounds(const BattleState& state);

// The time a frame count shows, minutes and seconds: "0:00", "2:46", "61:05".
std::string ReplayClock(uint32_t frames);
