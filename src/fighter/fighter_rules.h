// What the human input step and the computer opponent share: the fighter's action states, the
// 300-point caps, the footing a listed move needs, and the start of a listed move.
#pragma once

#include <cstdint>

// A fighter's action state (WarriorStatus::state).
enum ActionState : int32_t {
  kStateStanding = 0,     // on the ground, free to act
  kStateJumping = 1,      // a jump
  kStateHighJumping = 2,  // a high jump: half-speed frames
  kStateFlying = 3,       // in flight
  kStateHit = 4,          // reeling from a hit
  kStateBlocking = 5,     // a guarded hit
  kStateFistFoot = 6      // the Fist+Foot stance, which drains the opponent's ki
};

constexpr int32_t kMaxPoints = 300;       // life and ki
constexpr int32_t kMeteoComboGauge = 99;  // the Meteo gauge a Meteo combo needs

// Reserved rows the rules start by number.
constexpr int32_t kRowStance = 1;
constexpr int32_t kRowGuard = 30;
constexpr int32_t kRowCrouchGuard = 31;

// Where a fighter is when a listed move (special, big ki attack, Meteo combo) starts.
enum class Footing { Ground, Flight, Jump, Other };

inline Footing FootingOf(int32_t state) {
  if (state == kStateStanding) return Footing::Ground;
  if (state == kStateFlying) return Footing::Flight;
  if (state == kStateJumping || state == kStateHighJumping) return Footing::Jump;
  return Footing::Other;
}

// Whether a listed move of kind may start there: 'N' on the ground, 'F' in flight, 'J' in a
// jump, 'A' anywhere of the three.
inline bool KindFits(char kind, Footing footing) {
  switch (footing) {
    case Footing::Ground:
      return kind == 'N' || kind == 'A';
    case Footing::Flight:
      return kind == 'F' || kind == 'A';
    case Footing::Jump:
      return kind == 'J' || kind == 'A';
    case Footing::Other:
      break;
  }
  return false;
}

// Slows a flight velocity by a quarter towards 0.
inline void Friction(float& v) {
  if (v > 0)
    v -= 0.25f;
  else if (v < 0)
    v += 0.25f;
}

// Adds to life or ki without passing the cap.
inline int32_t CapPoints(int32_t value) {
  return value < kMaxPoints ? value : kMaxPoints;
}
