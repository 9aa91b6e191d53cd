// The computer opponent's actions: movement on the ground and in flight, the jump, plain
// attacks, and one random special move, big ki attack or Meteo combo.
#include <algorithm>
#include <cstdlib>

#include "opponent/computer_opponent.h"
#include "shell/random.h"

namespace {

constexpr int32_t kFlightSpeed = 5;

using ai::startRow;

// The ki one travel command costs.
int32_t travelCost(const Warrior& w) {
  return w.always_fly ? 1 : 2;
}

// The walks, the crouch, the stance and travelling back put the fighter back in its plain
// ground state.
void groundRow(Warrior& w, int32_t row) {
  startRow(w, row);
  w.status.state = kStateStanding;
  w.status.attack_kind = 0;
}

// The three jumps on the ground, or a take-off for a fighter that always flies. A jump is
// followed by standing until the movement is chosen again.
void jump(Warrior& w, int32_t row, Random& random) {
  WarriorStatus& s = w.status;
  if (w.always_fly) {
    if (s.ki != 0) {
      s.state = kStateFlying;
      w.vy -= 1;
    }
    return;
  }
  s.anim = row;
  s.anim_pos = -1;
  s.state = kStateJumping;
  if (random.next() % 100 > 90 && s.ki > 10) {
    s.ki -= 10;
    s.state = kStateHighJumping;
  }
  w.air_action = 0;
  s.attack_kind = 0;
  w.ai_move = kAiMoveStill;
}

// The ki shot code on the ground and in flight: one ki shot of a burst of at most three.
void kiShot(Warrior& w) {
  WarriorStatus& s = w.status;
  if (s.ki > 0 && w.kishot_burst < 3) {
    s.anim = kRowKiShot;
    s.anim_pos = -1;
    s.ki -= 3;
    ++w.kishot_burst;
  }
}

// An air attack overlay; in a jump it also locks out other air commands, except in a high jump.
void airAttack(Warrior& w, int32_t row, bool jumping) {
  w.air_anim = row;
  w.air_pos = -1;
  w.status.attack_kind = 1;
  if (jumping && w.status.state != kStateHighJumping) w.air_action = 1;
}

// The random entry of a move list of count entries, capped at the list's room.
int32_t pickEntry(int32_t count, int32_t room, Random& random) {
  return random.next() % std::min(count, room);
}

}  // namespace

void AI_Ground_Move(Warrior& w, Random& random) {
  WarriorStatus& s = w.status;
  if (s.facing_left != w.ai_last_facing) {
    // The choice was made facing the other way: forward and back trade places.
    switch (w.ai_move) {
      case kAiMoveForward:
        w.ai_move = kAiMoveBack;
        break;
      case kAiMoveBack:
        w.ai_move = kAiMoveForward;
        break;
      case kAiMoveUpForward:
        w.ai_move = kAiMoveUpBack;
        break;
      case kAiMoveUpBack:
        w.ai_move = kAiMoveUpForward;
        break;
      default:
        break;
    }
  }
  w.ai_last_facing = s.facing_left;

  switch (w.ai_move) {
    case kAiMoveForward:
      groundRow(w, kRowWalkForward);
      break;
    case kAiMoveBack:
      groundRow(w, kRowWalkBack);
      break;
    case kAiMoveDown:
      groundRow(w, kRowCrouch);
      break;
    case kAiMoveUp:
      jump(w, kRowJumpUp, random);
      break;
    case kAiMoveUpForward:
      jump(w, kRowJumpForward, random);
      break;
    case kAiMoveUpBack:
      jump(w, kRowJumpBack, random);
      break;
    case kAiMoveStill:
      groundRow(w, kRowStance);
      break;
    case kAiMoveTakeOff:
      if (s.ki > 0) {
        startRow(w, kRowFlyUp);
        s.state = kStateFlying;
        w.vy -= 5;
      }
      break;
    case kAiMoveTravelForward:
      if (s.ki > 0) {
        startRow(w, kRowTravelForward);
        s.ki -= travelCost(w);
      }
      break;
    case kAiMoveTravelBack:
      if (s.ki > 0) {
        groundRow(w, kRowTravelBack);
        s.ki -= travelCost(w);
      }
      break;
    default:
      break;
  }
}

void AI_Flight_Move(Warrior& w) {
  WarriorStatus& s = w.status;
  if (s.ki < 0) return;
  int32_t row;
  switch (w.ai_move) {
    case kAiMoveForward:
      if (w.vx < kFlightSpeed) w.vx += 1;
      Friction(w.vy);
      row = kRowFlyForward;
      break;
    case kAiMoveBack:
      if (w.vx > -kFlightSpeed) w.vx -= 1;
      Friction(w.vy);
      row = kRowFlyBack;
      break;
    case kAiMoveDown:
      if (w.vy < kFlightSpeed) w.vy += 1;
      Friction(w.vx);
      row = kRowFlyDown;
      break;
    case kAiMoveUp:
      if (w.vy > -kFlightSpeed) w.vy -= 1;
      Friction(w.vx);
      row = kRowFlyUp;
      break;
    case kAiMoveUpForward:
      if (w.vy > -kFlightSpeed) w.vy -= 1;
      if (w.vx < kFlightSpeed) w.vx += 1;
      row = kRowFlyForward;
      break;
    case kAiMoveUpBack:
      if (w.vy > -kFlightSpeed) w.vy -= 1;
      if (w.vx > -kFlightSpeed) w.vx -= 1;
      row = kRowFlyBack;
      break;
    case kAiMoveStill:
    case kAiMoveTakeOff:
      row = kRowHover;
      break;
    case kAiMoveTravelForward:
    case kAiMoveTravelBack:
      if (s.ki <= 0) return;
      s.ki -= travelCost(w);
      row = w.ai_move == kAiMoveTravelForward ? kRowTravelForward : kRowTravelBack;
      break;
    default:
      return;
  }
  startRow(w, row);
  s.attack_kind = 0;
  s.state = kStateFlying;
}

void AI_Ground_Attack(Warrior& w, Random& random) {
  WarriorStatus& s = w.status;
  auto strike = [&](int32_t row) {
    s.anim = row;
    s.anim_pos = -1;
    s.attack_kind = 1;
  };
  switch (w.ai_attack) {
    case kAiAttackFist:
      strike(kRowFist);
      break;
    case kAiAttackLowFist:
      strike(kRowLowFist);
      break;
    case kAiAttackFoot:
      strike(kRowFoot);
      break;
    case kAiAttackLowFoot:
      strike(kRowLowFoot);
      break;
    case kAiAttackKiShot:
      kiShot(w);
      break;
    case kAiAttackFistFoot:
      if (w.Row(kRowFistFoot).defined && random.next() % 5 == 3) {
        s.anim = kRowFistFoot;
        s.anim_pos = -1;
        s.state = kStateFistFoot;
      }
      break;
    default:
      return;  // none and wait are kept until the next attack choice
  }
  w.ai_attack = kAiAttackNone;
}

void AI_Jump_Attack(Warrior& w, Random& random) {
  WarriorStatus& s = w.status;
  switch (w.ai_attack) {
    case kAiAttackNone:
      return;
    // A jump has one strike of each kind, which the first two codes pick.
    case kAiAttackFist:
      airAttack(w, kRowJumpFist, true);
      break;
    case kAiAttackLowFist:
      airAttack(w, kRowJumpFoot, true);
      break;
    case kAiAttackKiShot:
      // In a jump the ki shot code sometimes takes off into flight instead.
      if (s.ki > 20 && random.next() % 100 > 90) {
        s.anim = kRowFlyUp;
        s.anim_pos = -1;
        s.state = kStateFlying;
        s.attack_kind = 0;
        s.ki -= 20;
      }
      break;
    default:
      break;
  }
  w.ai_attack = kAiAttackNone;
}

void AI_Flight_Attack(Warrior& w) {
  switch (w.ai_attack) {
    case kAiAttackNone:
      return;
    case kAiAttackFist:
      airAttack(w, kRowFist, false);
      break;
    case kAiAttackLowFist:
      airAttack(w, kRowJumpFist, false);
      break;
    case kAiAttackFoot:
      airAttack(w, kRowFoot, false);
      break;
    case kAiAttackLowFoot:
      airAttack(w, kRowJumpFoot, false);
      break;
    case kAiAttackKiShot:
      kiShot(w);
      break;
    default:
      break;
  }
  w.ai_attack = kAiAttackNone;
}

void AI_Special(Warrior& w, Random& random) {
  WarriorStatus& s = w.status;
  if (!w.ai_special_ok || w.ai_charge) return;
  w.ai_special_ok = 0;
  if (w.Attacks().special_count <= 0) return;
  const SpecialEntry& e =
      w.Attacks().specials[pickEntry(w.Attacks().special_count, kMaxSpecials - 1, random)];

  if (e.len > 0 && e.len <= int32_t(sizeof e.seq) && e.seq[e.len - 1] == '3') {
    if (w.kishot_burst < 3) {
      w.kishot_burst = 3;
      w.kishot_burst_timer = 0;
    } else {
      if (s.ki <= 20) return;
      s.ki = std::max(0, s.ki - 20);
      w.kishot_burst_timer = 0;
    }
  }

  const Footing footing = FootingOf(s.state);
  if (!KindFits(e.kind, footing)) return;
  w.Start_Listed_Move(e.animation, footing);
  s.attack_kind = 2;
}

void AI_Big_Ki_Attack(Warrior& w, Random& random) {
  WarriorStatus& s = w.status;
  if (!w.ai_bka_ok || w.ai_charge) return;
  w.ai_bka_ok = 0;
  if (w.Attacks().bigkiattack_count <= 0) return;
  int32_t i = pickEntry(w.Attacks().bigkiattack_count, kMaxBigKiAttacks - 1, random);
  const bigkiattack& e = w.Attacks().bigkiattacks[i];
  int32_t price = 100 * e.cost - 5;
  if (s.ki <= price) return;

  const Footing footing = FootingOf(s.state);
  if (KindFits(e.kind, footing)) {
    w.Start_Listed_Move(e.animation, footing);
    s.ki -= price;
  } else if (footing == Footing::Ground && e.kind == 'C') {
    w.Start_Listed_Move(e.animation, footing);
    s.ki = 0;
    s.charge_pending = 1;
    w.charge_bka = i;
  } else {
    return;
  }
  s.freeze_opponent = 1;
  s.attack_kind = 3;
}

void AI_Meteo(Warrior& w, WarriorStatus& opponent, Random& random) {
  WarriorStatus& s = w.status;
  if (!w.ai_meteo_ok || w.ai_charge) return;
  w.ai_meteo_ok = 0;
  if (w.Attacks().meteo_count <= 0) return;
  // A copy: raising the form reloads the move lists.
  MeteoEntry e = w.Attacks().meteos[pickEntry(w.Attacks().meteo_count, kMaxMeteos - 1, random)];
  if (s.meteo < kMeteoComboGauge) return;

  const Footing footing = FootingOf(s.state);
  if (KindFits(e.kind, footing)) {
    w.Start_Listed_Move(e.animation, footing);
  } else if (footing == Footing::Ground && (e.kind == 'L' || e.kind == 'S') &&
             w.form < w.form_count) {
    w.Start_Listed_Move(e.animation, footing);
    w.Raise_Form(opponent);
    s.freeze_opponent = 1;
    if (e.kind == 'L') {
      if (s.ki > 1) {
        s.life = CapPoints(s.life + s.ki / 2);
        s.ki = 0;
      }
    } else {
      s.timed_form = 1;
      s.ki = 0;
    }
  } else {
    return;
  }
  s.meteo = 0;
  s.attack_kind = 4;
}
