// Animation files: the animation rows, then the frame lines.
#include "content/animation.h"

#include "content/content_reading.h"
#include "input/keyboard.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

// The values of one row up to its -1. Escape is looked at after every value but the first, so
// a row that never ends can be abandoned.
bool readRow(TokenReader& in, const char* path, AnimationRow& row) {
  int32_t k = 0;
  for (;;) {
    if (k == kRowValues) {
      LogFileProblem(path, "has an animation row longer than 200 values");
      return false;
    }
    int32_t value = 0;
    in.expect(k == 0 ? "the row's first frame" : "a frame, the next row or the -1 ending the row");
    if (!readFileNumber(in, path, value)) return false;
    row.steps[k] = value;
    if (k > 0 && !EscapeUp()) return false;
    if (value == -1) break;
    ++k;
  }
  // Without a frame and a following animation the row has nothing to play or go on to.
  if (k < 2) {
    LogFileProblem(path, "has an animation row shorter than two values");
    return false;
  }
  row.last = k - 2;
  row.next = row.steps[k - 1];
  return true;
}

bool readAnimations(TokenReader& in, const char* path, AnimationRow (&animations)[kMaxAnimations]) {
  int32_t a = 0;
  in.expect("a row number or the -1 ending the rows");
  if (!readFileNumber(in, path, a)) return false;
  while (a != -1) {
    if (a < 0 || a >= kMaxAnimations) return failNamed(path, "animation", a);
    AnimationRow& row = animations[a];
    row.defined = 1;
    in.record("row", a);
    if (!readRow(in, path, row)) return false;
    in.record(nullptr, 0);
    in.expect("a row number or the -1 ending the rows");
    if (!readFileNumber(in, path, a)) return false;
    if (!EscapeUp()) return false;
  }
  return true;
}

// One frame line after its number. The letters touch each other, so they are read character by
// character; only the event letter may have white space before it.
bool readFrame(TokenReader& in, const char* path, FrameRecord& frame) {
  in.expect("the sprite");
  if (!readFileNumber(in, path, frame.sprite)) return false;
  in.expect("the step across");
  if (!readFileNumber(in, path, frame.dx)) return false;
  in.expect("the step down");
  if (!readFileNumber(in, path, frame.dy)) return false;
  in.expect("the event letter");
  if (!readFileLetterAfterBlanks(in, path, frame.event)) return false;
  if (frame.event == 'A' || frame.event == 'H') {
    in.expect("the hit class");
    if (!readFileLetter(in, path, frame.hit_class)) return false;
    in.expect("the reaction letter");
    if (frame.hit_class != 'x' && !readFileLetter(in, path, frame.reaction)) return false;
  } else {
    // A frame written twice: a later plain line must not inherit the earlier line's hit class,
    // or it would be read with a damage number it does not have and would still hit.
    frame.hit_class = 'x';
  }
  in.expect("the orientation letter");
  if (!readFileLetter(in, path, frame.orientation)) return false;
  in.expect("the vulnerability letter");
  if (!readFileLetter(in, path, frame.vulnerable)) return false;
  in.expect("the damage");
  if (frame.hit_class != 'x' && !readFileNumber(in, path, frame.damage)) return false;
  in.expect("the control number");
  if (!readFileNumber(in, path, frame.control)) return false;
  if (frame.event == 'F') {
    frame.shot_count = frame.control;
    frame.shot_kind = frame.orientation;
  }
  return true;
}

// The frame part does not look at the keyboard: every read moves on, and the end of the file
// stops it.
bool readFrames(TokenReader& in, const char* path, FrameRecord (&frames)[kMaxFrames]) {
  int32_t f = 0;
  in.expect("a frame number or the -1 ending the frames");
  if (!readFileNumber(in, path, f)) return false;
  while (f != -1) {
    if (f < 0 || f >= kMaxFrames) return failNamed(path, "frame", f);
    in.record("frame", f);
    if (!readFrame(in, path, frames[f])) return false;
    in.record(nullptr, 0);
    in.expect("a frame number or the -1 ending the frames");
    if (!readFileNumber(in, path, f)) return false;
  }
  return true;
}

}  // namespace

bool Get_Ani(AnimationRow (&animations)[kMaxAnimations], FrameRecord (&frames)[kMaxFrames],
             const char* path) {
  // Steps and the frame fields other than these keep what an earlier file left in them.
  for (AnimationRow& row : animations) {
    row.defined = 0;
    row.last = 0;
    row.next = 1;
  }
  for (FrameRecord& frame : frames) {
    frame.sprite = -1;
    frame.event = 'M';
    frame.hit_class = 'x';
  }
  TokenReader in(path);
  if (!in.isOpen()) return false;
  return readAnimations(in, path, animations) && readFrames(in, path, frames);
}
