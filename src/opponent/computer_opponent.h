// The computer opponent: the per-tick controller of a fighter no player drives, and its actions.
#pragma once

#include <cstdint>

#include "fighter/warrior.h"

// Timer periods of the controller's choices, in ticks.
constexpr int32_t kAiMovePeriod = 50;
constexpr int32_t kAiAttackPeriod = 10;
constexpr int32_t kAiChargePeriod = 20;
constexpr int32_t kAiSpecialPeriod = 20;
constexpr int32_t kAiBigKiPeriod = 40;
constexpr int32_t kAiMeteoPeriod = 50;

// Movement codes (Warrior::ai_move): what the fighter does on the ground, and in flight.
enum AiMove : int32_t {
  kAiMoveForward = 0,        // walk forward; fly forward
  kAiMoveBack = 1,           // walk back; fly back
  kAiMoveDown = 2,           // crouch; fly down
  kAiMoveUp = 3,             // jump straight up; fly up
  kAiMoveUpForward = 4,      // jump forward; fly up and forward
  kAiMoveUpBack = 5,         // jump back; fly up and back
  kAiMoveStill = 6,          // the stance, as after a jump; hover
  kAiMoveTakeOff = 7,        // fly up from the ground; hover
  kAiMoveTravelForward = 8,  // forward, when far from the opponent
  kAiMoveTravelBack = 9      // back, when close to it
};
// The movement draw picks one of the codes below travel; travel replaces a walk.
constexpr int32_t kAiDrawnMoves = kAiMoveTravelForward;

// Attack codes (Warrior::ai_attack). In a jump only the first two strike: fist and foot.
enum AiAttack : int32_t {
  kAiAttackNone = 0,
  kAiAttackFist = 1,
  kAiAttackLowFist = 2,  // in flight, the downward fist
  kAiAttackFoot = 3,
  kAiAttackLowFoot = 4,   // in flight, the downward foot
  kAiAttackKiShot = 5,    // in a jump, sometimes a take-off instead
  kAiAttackFistFoot = 6,  // the Fist+Foot stance, on the ground
  kAiAttackWait = 7       // nothing: a far opponent is not always shot at
};

// Guard codes (Warrior::ai_guard): which guard the fighter holds up; any other value, none.
enum AiGuard : int32_t { kAiGuardStand = 0, kAiGuardCrouch = 1 };

// Warrior::Update, once per tick for a computer-driven fighter: steers it in place of the input
// step. Draws one random number even when the controls are not enabled.
void AI_Control(Warrior& w, int32_t enabled, WarriorStatus& opponent, Random& random);
// AI_Control, on ticks whose shown frame accepts commands: runs the six choice timers.
void AI_Plan(Warrior& w, const WarriorStatus& opponent, Random& random);

// AI_Control on the ground: acts on ai_move (walking, crouching, jumping, flying up, travel).
void AI_Ground_Move(Warrior& w, Random& random);
// AI_Control in flight: acts on ai_move by changing the flight velocity.
void AI_Flight_Move(Warrior& w);
// AI_Control on the ground, in a jump and in flight: act on ai_attack.
void AI_Ground_Attack(Warrior& w, Random& random);
void AI_Jump_Attack(Warrior& w, Random& random);
void AI_Flight_Attack(Warrior& w);
// AI_Control, while ai_charge is set: plays the ki power-up and gains 2 ki.
void AI_Charge_Ki(Warrior& w);
// AI_Control: one random entry of the special moves, when allowed.
void AI_Special(Warrior& w, Random& random);
// AI_Control: one random big ki attack, when allowed and paid for.
void AI_Big_Ki_Attack(Warrior& w, Random& random);
// AI_Control: one random Meteo combo, when allowed and the gauge is full.
void AI_Meteo(Warrior& w, WarriorStatus& opponent, Random& random);
// AI_Control, while guarding: true when the opponent threatens and the fighter guards this tick.
bool AI_Guard(Warrior& w, const WarriorStatus& opponent);

// The controller's shared steps, for the two files that implement it.
namespace ai {

// Starts a row: sets anim, and restarts it unless it is the row shown.
inline void startRow(Warrior& w, int32_t row) {
  w.status.anim = row;
  if (w.shown_anim != row) w.status.anim_pos = -1;
}

}  // namespace ai
