// What the human input step and the computer opponent share: the fighter's action states, the
// 300-point caps, the reserved rows, the footing a listed move needs, and the start of a listed
// move.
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

// Reserved rows the rules start or test by number.
constexpr int32_t kRowEntrance = 0;  // the fight opens with it; a form rising plays it again
constexpr int32_t kRowStance = 1;    // also the air overlay's "none"
constexpr int32_t kRowWalkForward = 2;
constexpr int32_t kRowWalkBack = 3;
constexpr int32_t kRowCrouch = 4;
constexpr int32_t kRowJumpUp = 5;
constexpr int32_t kRowJumpForward = 6;
constexpr int32_t kRowJumpBack = 7;
constexpr int32_t kRowHover = 8;  // in flight, no direction held
constexpr int32_t kRowFlyUp = 9;  // also the take-off from the ground or a jump
constexpr int32_t kRowFlyDown = 10;
constexpr int32_t kRowFlyForward = 11;
constexpr int32_t kRowFlyBack = 12;
constexpr int32_t kRowTravelForward = 13;
constexpr int32_t kRowTravelBack = 14;
constexpr int32_t kRowFist = 15;
constexpr int32_t kRowFoot = 16;
constexpr int32_t kRowKiShot = 17;
// The ki power-up, by the ki it starts from: below 100, below 200, and above.
constexpr int32_t kRowPowerUpLow = 18;
constexpr int32_t kRowPowerUpMid = 19;
constexpr int32_t kRowPowerUpHigh = 20;
constexpr int32_t kRowLowFist = 21;
constexpr int32_t kRowLowFoot = 22;
// The air overlays of a jump's strikes, which are also the downward strikes in flight.
constexpr int32_t kRowJumpFist = 23;
constexpr int32_t kRowJumpFoot = 24;
constexpr int32_t kRowFistFoot = 27;  // the Fist+Foot stance, when the content has it
constexpr int32_t kRowGuard = 30;
constexpr int32_t kRowCrouchGuard = 31;
// A guard that takes a hit goes on to these.
constexpr int32_t kRowGuardBlock = 32;
constexpr int32_t kRowCrouchGuardBlock = 33;
constexpr int32_t kRowTimedFormEnd = 298;  // a timed form ending
constexpr int32_t kRowKnockedOut = 300;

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
