// The battle as a value: everything a fight's frame changes, in one plain record that a save is
// a copy of and a comparison a checksum of.
#pragma once

#include <cstdint>
#include <type_traits>

#include "battle/effects.h"
#include "battle/face.h"
#include "battle/stage.h"
#include "fighter/warrior.h"
#include "shell/random.h"

// Where a fight is; Start before the first frame and End after the last.
enum class BattlePhase : int32_t { Start, Entrance, GetReady, Fight, Wins, End };

struct BattleState {
  Warrior warriors[2];
  StageCamera camera;
  FaceGauges gauges;
  Sparks sparks;
  BattlePhase phase;
  int32_t phase_frames;    // frames shown in the phase
  int32_t warrior1_first;  // the update order of the last frame
  int32_t frame;           // frames stepped since the fight began
  Random random;           // every draw of the fight's rules
};

static_assert(std::is_trivially_copyable_v<BattleState>, "saving a battle is a copy");
static_assert(sizeof(BattleState) < 16 * 1024, "a saved battle stays small");

// What a step shows that the state alone does not say happened this frame.
enum class SightEventKind : int8_t {
  AfterImage,  // a fighter left an after-image (detail: how many frames it lasts)
  Spark,       // a fighter's hit started a spark (detail: its row; x, y: its centre)
};
struct SightEvent {
  int8_t side;  // the fighter: the one casting, or the attacker
  SightEventKind kind;
  int16_t detail;
  int32_t x, y;  // the after-image's top left, or the spark's centre
};

// What a step asks of the presentation: the sound events of both fighters, in update order,
// and the after-images and sparks it started.
struct FrameEvents {
  SoundEvent sounds[2 * kMaxSoundEventsPerFighter];
  int32_t sound_count;
  SightEvent sights[4];
  int32_t sight_count;
};

// The battle and training, after each step: plays the step's sound events.
void PlayFrameEvents(const FrameEvents& events, const BattleState& state);

// Replays, tests and the simulator's trace: a CRC-32 of the state, leaving out where its
// fighters' content happens to be in memory, so equal fights give equal sums in any process.
uint32_t BattleChecksum(const BattleState& state);

// Replays of format 1: the checksum of the state as that format's builds laid it out, which
// kept each fighter's key bindings and joystick in the state; here they are zero. Every such
// checksum differs from the recorded one by the same value, set by the bindings alone (a CRC
// is linear), so a replay's first stored checksum gives that value and the others are checked
// with it.
uint32_t Format1Checksum(const BattleState& state);

// The CRC-32 of bytes (the one of zip files).
uint32_t Crc32(const void* data, size_t size);
