// The action handlers: what this tick's command does on the ground, in flight, in a jump,
// for a ki power-up and for the Flickstep teleport.
#include "fighter/warrior.h"

namespace {

constexpr float kSpeedLimit = 5;

void speedUp(float& v) {
  if (v < kSpeedLimit) v += 1;
}

void slowDown(float& v) {
  if (v > -kSpeedLimit) v -= 1;
}

// A held command keeps its animation running: only a different row starts afresh.
void selectAnim(WarriorStatus& status, int32_t shownAnim, int32_t anim) {
  if (shownAnim != anim) status.anim_pos = -1;
  status.anim = anim;
}

// Strikes restart even when the same row is running.
void startAnim(WarriorStatus& status, int32_t anim) {
  status.anim = anim;
  status.anim_pos = -1;
}

}  // namespace

void Warrior::Ground_Move() {
  const char command = commands[0];
  int32_t standing = -1;  // the walks, the crouch and the stance
  switch (command) {
    case 'f':
      standing = kRowWalkForward;
      break;
    case 'b':
      standing = kRowWalkBack;
      break;
    case 'd':
    case 's':
    case 'S':
      standing = kRowCrouch;
      break;
    case 'n':
    case '5':
      standing = kRowStance;
      break;
    default:
      break;
  }
  if (standing != -1) {
    selectAnim(status, shown_anim, standing);
    status.state = kStateStanding;
    status.attack_kind = 0;
    return;
  }
  switch (command) {
    case 'u':
    case 'l':
    case 'L':
      if (!always_fly) {
        startAnim(status, command == 'u'   ? kRowJumpUp
                          : command == 'l' ? kRowJumpForward
                                           : kRowJumpBack);
        status.state = kStateJumping;
        // Up straight after down is a high jump, for those who can pay for it.
        if (commands[1] == 'd' && status.ki > 10) {
          status.ki -= 10;
          status.state = kStateHighJumping;
        }
        air_action = 0;
      } else {
        if (status.ki == 0) return;
        status.state = kStateFlying;
        vy -= 1;
      }
      break;
    case 'U':
      if (status.ki <= 0) return;
      selectAnim(status, shown_anim, kRowFlyUp);
      status.state = kStateFlying;
      vy -= 1;
      break;
    case 'F':
    case 'B':
      if (status.ki <= 0) return;
      selectAnim(status, shown_anim, command == 'F' ? kRowTravelForward : kRowTravelBack);
      status.ki -= always_fly ? 1 : 2;
      break;
    default:
      return;
  }
  status.attack_kind = 0;
}

void Warrior::Ground_Attack() {
  // A burst of ki shots is over once its timer has run past 100 ticks.
  if (kishot_burst > 0 && ++kishot_burst_timer > 100) kishot_burst = kishot_burst_timer = 0;
  switch (commands[0]) {
    case '1':
      startAnim(status, kRowFist);
      status.attack_kind = 1;
      break;
    case '!':
      startAnim(status, kRowLowFist);
      status.attack_kind = 1;
      break;
    case '2':
      startAnim(status, kRowFoot);
      status.attack_kind = 1;
      break;
    case '@':
      startAnim(status, kRowLowFoot);
      status.attack_kind = 1;
      break;
    case '3':
      if (status.ki > 0 && kishot_burst < 3) {
        startAnim(status, kRowKiShot);
        status.ki -= 3;
        ++kishot_burst;
      }
      break;
    case 't':
      if (Row(kRowFistFoot).defined) {
        startAnim(status, kRowFistFoot);
        status.state = kStateFistFoot;
      }
      break;
    default:
      break;
  }
}

void Warrior::Ki_Powerup() {
  if (status.ki >= kMaxPoints || commands[0] != '4') return;
  const int32_t shownOnEntry = shown_anim;
  int32_t row = status.ki < 100   ? kRowPowerUpLow
                : status.ki < 200 ? kRowPowerUpMid
                                  : kRowPowerUpHigh;
  if (Row(row).defined) {
    status.anim = row;
    if (status.ki < kMaxPoints) status.ki += 2;
  }
  if (status.anim != shownOnEntry) status.anim_pos = -1;
  status.attack_kind = 0;
}

void Warrior::Flight_Move() {
  if (status.ki < 0) return;
  int32_t row;
  switch (commands[0]) {
    case 'l':
      slowDown(vy);
      speedUp(vx);
      row = kRowFlyForward;
      break;
    case 'L':
      slowDown(vy);
      slowDown(vx);
      row = kRowFlyBack;
      break;
    case 's':
      speedUp(vy);
      speedUp(vx);
      row = kRowFlyForward;
      break;
    case 'S':
      speedUp(vy);
      slowDown(vx);
      row = kRowFlyBack;
      break;
    case 'f':
      Friction(vy);
      speedUp(vx);
      row = kRowFlyForward;
      break;
    case 'b':
      Friction(vy);
      slowDown(vx);
      row = kRowFlyBack;
      break;
    case 'd':
    case 'D':
      speedUp(vy);
      Friction(vx);
      row = kRowFlyDown;
      break;
    case 'u':
    case 'U':
      slowDown(vy);
      Friction(vx);
      row = kRowFlyUp;
      break;
    case 'F':
    case 'B':
      // No ki check: travel at 0 ki exhausts the fighter, and it falls.
      status.ki -= always_fly ? 1 : 2;
      row = commands[0] == 'F' ? kRowTravelForward : kRowTravelBack;
      break;
    case 'n':
    case '5':
      row = kRowHover;
      break;
    default:
      return;
  }
  selectAnim(status, shown_anim, row);
  status.attack_kind = 0;
  status.state = kStateFlying;
}

void Warrior::Flight_Attack() {
  if (kishot_burst > 0 && ++kishot_burst_timer > 100) kishot_burst = kishot_burst_timer = 0;
  int32_t overlay;
  switch (commands[0]) {
    case '!':
      overlay = kRowJumpFist;
      break;
    case '1':
      overlay = kRowFist;
      break;
    case '@':
      overlay = kRowJumpFoot;
      break;
    case '2':
      overlay = kRowFoot;
      break;
    case '3':
      if (status.ki > 0 && kishot_burst < 3) {
        startAnim(status, kRowKiShot);
        status.ki -= 3;
        ++kishot_burst;
      }
      return;
    default:
      return;
  }
  air_anim = overlay;
  air_pos = -1;
  status.attack_kind = 1;
}

void Warrior::Jump_Attack() {
  switch (commands[0]) {
    case '1':
    case '!':
    case '2':
    case '@':
      air_anim = commands[0] == '1' || commands[0] == '!' ? kRowJumpFist : kRowJumpFoot;
      air_pos = -1;
      // A high jump may strike again and again; a normal jump strikes once.
      if (status.state != kStateHighJumping) air_action = 1;
      status.attack_kind = 1;
      break;
    case '5':
      if (status.ki > 20) {
        startAnim(status, kRowFlyUp);
        status.state = kStateFlying;
        status.ki -= 20;
      }
      break;
    default:
      break;
  }
}

void Warrior::Flickstep(const WarriorStatus& opponent) {
  // Below 100 ki the cooldown waits too.
  if (status.ki < 100) return;
  if (flick_cooldown > 0) {
    --flick_cooldown;
    return;
  }
  const char command = commands[0];
  if (command == '6') {
    startAnim(status, status.state == kStateFlying ? kRowHover : kRowStance);
    return;
  }
  if (command != 'i' && command != 'm' && command != 'j' && command != 'k') return;
  // The after-image stays where the fighter stood.
  Cast_Shadow(50);
  status.ki -= 100;
  // With exactly 100 ki the step is paid for and goes nowhere.
  const bool moves = status.ki > 0;
  switch (command) {
    case 'i':
      if (moves) status.y = 75;
      flick_cooldown = 150;
      status.state = kStateFlying;
      break;
    case 'm':
      if (moves) status.y = ground_y;
      flick_cooldown = 150;
      break;
    case 'j':
      if (moves) status.x = opponent.dst_rect.left - 1;
      status.facing_left = 0;
      flick_cooldown = 300;
      break;
    default:
      if (moves) status.x = opponent.dst_rect.right + 1;
      status.facing_left = 1;
      flick_cooldown = 300;
      break;
  }
}
