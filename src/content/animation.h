// Animation tables: numbered animations as sequences of numbered frames, and the frames.
#pragma once

#include <cstdint>

constexpr int kMaxAnimations = 700;
constexpr int kMaxFrames = 700;
constexpr int kRowValues = 200;

struct AnimationRow {
  int32_t steps[kRowValues];  // frame numbers, then the following animation, then -1
  int32_t last;               // index of the last frame to play
  int32_t defined;            // 1 when the file defines the row
  int32_t next;               // the animation that follows; 1 when not defined
};

struct FrameRecord {
  int32_t damage;
  int32_t dx;
  int32_t dy;
  int32_t sprite;  // -1: none
  char reaction;
  int32_t control;
  char hit_class;   // 'x': never hits
  char vulnerable;  // 'x': cannot be hit
  char event;       // 'M' for a plain frame
  char orientation;
  int32_t shot_count;  // 'F' frames
  char shot_kind;      // 'F' frames
};

struct AnimationTable {
  AnimationRow animations[kMaxAnimations];
  FrameRecord frames[kMaxFrames];
};

// Fighter loads, form changes and the effects: reads an animation file into the rows and frames.
bool Get_Ani(AnimationRow (&animations)[kMaxAnimations], FrameRecord (&frames)[kMaxFrames],
             const char* path);
