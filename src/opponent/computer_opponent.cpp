// The computer opponent's tick: the random pick of what to do, its choice timers, guarding,
// charging ki and the race 1 form rules.
#include "opponent/computer_opponent.h"

#include <algorithm>
#include <cstdlib>

#include "shell/random.h"

namespace {

// A distance in x or y between the two fighters.
int32_t apart(int32_t a, int32_t b) {
  return std::abs(a - b);
}

// The race 1 form changes a computer fighter makes by itself; true when one applied, which ends
// the tick. On the ground a change also returns the fighter to state 0.
bool formRules(Warrior& w, WarriorStatus& opponent, bool onGround, Random& random) {
  WarriorStatus& s = w.status;
  if (w.race != 1) return false;
  // The draw comes before the ki test and only when the first two conditions hold.
  if (w.form < w.form_count && w.ki_regenerated && random.next() % 10 == 9 && s.ki >= kMaxPoints) {
    w.Raise_Form(opponent);
    s.ki = 100 * w.form;
    s.anim = kRowEntrance;
    s.anim_pos = 0;
    w.ki_regenerated = 0;
    s.freeze_opponent = 1;
    if (onGround) s.state = kStateStanding;
    return true;
  }
  if (w.form > 0 && w.ki_regenerated && s.life < opponent.life && opponent.life < s.ki) {
    w.Drop_Form(opponent);
    s.life = CapPoints(s.life + s.ki / 2);
    s.ki = 0;
    w.ki_regenerated = 0;
    if (onGround) s.state = kStateStanding;
    return true;
  }
  return false;
}

// Where the fighter stands against the opponent when it picks a movement code.
struct MoveSituation {
  bool flying;
  int32_t dx, dy;
  bool below;  // own y greater than the opponent's: the opponent is higher
  bool above;  // own y smaller
  int32_t previous;
};

// The code a drawn movement number stands for, or -1 when the situation rules it out.
int32_t moveFor(int32_t m, const MoveSituation& at) {
  if (at.flying) {
    if (at.dy > 20) {
      if (m < kAiMoveDown || m > kAiMoveUpBack) return -1;
    } else if (m == kAiMoveDown || m == kAiMoveUp) {
      return -1;
    }
    if (at.below && m == kAiMoveDown) return -1;
    if (at.above && (m == kAiMoveUp || m == kAiMoveUpForward || m == kAiMoveUpBack)) return -1;
  } else if (at.below && !(m == kAiMoveUp || m == kAiMoveUpForward || m == kAiMoveUpBack ||
                           m == kAiMoveTakeOff)) {
    return -1;  // an opponent higher up is reached only by jumping or flying
  }
  if (at.dx > 200) {
    if (m == kAiMoveUpBack || m == kAiMoveBack) return -1;
    if (m == kAiMoveForward) m = kAiMoveTravelForward;
  }
  if (at.dx < 80) {
    if (m == kAiMoveUpForward) return -1;
    if (m == kAiMoveBack) m = kAiMoveTravelBack;
  }
  return m;
}

// Draws movement codes until one fits the situation and differs from the last one.
int32_t drawMove(const MoveSituation& at, Random& random) {
  auto fits = [&](int32_t m, bool mustDiffer) {
    int32_t code = moveFor(m, at);
    return code >= 0 && (!mustDiffer || code != at.previous) ? code : -1;
  };
  // Flying well above the opponent leaves only "down"; when that was the last code too, no
  // draw could ever pass, so the last code is allowed again rather than drawing forever.
  bool mustDiffer = false;
  for (int32_t m = 0; m < kAiDrawnMoves; ++m)
    if (fits(m, true) >= 0) mustDiffer = true;
  for (;;) {
    int32_t code = fits(random.next() % kAiDrawnMoves, mustDiffer);
    if (code >= 0) return code;
  }
}

// The top of every situation's draw (625 and up): a special, a big ki attack or a Meteo combo.
void drawFromSpecials(Warrior& w, WarriorStatus& opponent, int32_t r, Random& random) {
  if (r < 750)
    AI_Special(w, random);
  else if (r < 875)
    AI_Big_Ki_Attack(w, random);
  else
    AI_Meteo(w, opponent, random);
}

}  // namespace

void AI_Plan(Warrior& w, const WarriorStatus& opponent, Random& random) {
  WarriorStatus& s = w.status;
  bool flying = s.state == kStateFlying;
  int32_t dx = apart(s.x, opponent.x);
  int32_t dy = apart(s.y, opponent.y);

  if (w.ai_move_timer > 0) {
    --w.ai_move_timer;
  } else {
    MoveSituation at{flying, dx, dy, s.y > opponent.y, s.y < opponent.y, w.ai_move};
    w.ai_move = drawMove(at, random);
    w.ai_move_timer = kAiMovePeriod;
    w.ai_guard = random.next() % 4;
  }

  if (w.ai_attack_timer > 0) {
    --w.ai_attack_timer;
  } else {
    // Close by: a strike or nothing, or on the ground a ki shot too. Farther: a ki shot, the
    // Fist+Foot stance or nothing.
    if (flying && dy > 40)
      w.ai_attack = kAiAttackNone;
    else if (dx < 80)
      w.ai_attack = random.next() % (flying ? kAiAttackKiShot : kAiAttackFistFoot);
    else
      w.ai_attack = random.next() % 3 + kAiAttackKiShot;
    w.ai_attack_timer = kAiAttackPeriod;
  }

  if (w.ai_charge_timer > 0) {
    --w.ai_charge_timer;
  } else {
    w.ai_charge = dx > 160 && s.ki < kMaxPoints ? random.next() % 2 : 0;
    w.ai_charge_timer = kAiChargePeriod;
  }

  if (w.ai_special_timer > 0) {
    --w.ai_special_timer;
  } else {
    w.ai_special_ok = random.next() % 2;
    w.ai_special_timer = kAiSpecialPeriod;
  }

  if (w.ai_bka_timer > 0) {
    --w.ai_bka_timer;
  } else {
    w.ai_bka_ok = dx > 160 ? random.next() % 2 : 0;
    w.ai_bka_timer = kAiBigKiPeriod;
  }

  if (w.ai_meteo_timer > 0) {
    --w.ai_meteo_timer;
  } else {
    w.ai_meteo_ok = random.next() % 2;
    w.ai_meteo_timer = kAiMeteoPeriod;
  }

  if (w.kishot_burst > 0 && ++w.kishot_burst_timer > 100) {
    w.kishot_burst_timer = 0;
    w.kishot_burst = 0;
  }
}

void AI_Control(Warrior& w, int32_t enabled, WarriorStatus& opponent, Random& random) {
  WarriorStatus& s = w.status;
  int32_t r = random.next() % 1000;
  if (!enabled) return;

  if (s.state == kStateHit || s.state == kStateBlocking) {
    if (s.state == kStateHit) {
      w.ai_guard = random.next() % 3;
      if (w.ai_guard <= kAiGuardCrouch) s.guarding = 1;
    }
    s.charging = 0;
    if (w.race == 1 && w.form > 0 && s.ki < 50 * w.form) {
      w.Drop_Form(opponent);
    }
    return;
  }

  s.guarding = w.ai_guard == kAiGuardStand || w.ai_guard == kAiGuardCrouch ? 1 : 0;

  if (w.race == 1) {
    if (w.ki_regen_timer > s.life && s.alive) {
      if (s.ki < kMaxPoints) s.ki += w.form + 1;
      w.ki_regen_timer = 0;
      w.ki_regenerated = 1;
    } else {
      ++w.ki_regen_timer;
    }
  }

  Friction(w.vx);
  Friction(w.vy);

  if (s.ki < 0) {
    ++s.ki;
    return;
  }

  int32_t control = w.Shown_Frame().control;
  if (control == 0) {
    // A held charge goes on for as long as the opponent hides behind its guard. An opponent
    // charging a blow of its own is not hiding: two computer fighters charging at each other
    // would otherwise wait for each other for ever.
    if (s.charging) w.ai_charge = opponent.guarding && !opponent.charging ? 1 : 0;
    w.Charge_Release();
    Friction(w.vx);
    Friction(w.vy);
    return;
  }
  if (control != 1) return;

  AI_Plan(w, opponent, random);
  bool onGround = s.y >= w.ground_y;

  if (!onGround && s.state == kStateFlying) {
    if (w.ai_charge) {
      AI_Charge_Ki(w);
      return;
    }
    if (formRules(w, opponent, false, random)) return;
    if (s.guarding && AI_Guard(w, opponent)) return;
    if (r < 325)
      AI_Flight_Move(w);
    else if (r < 625)
      AI_Flight_Attack(w);
    else
      drawFromSpecials(w, opponent, r, random);
    return;
  }

  if (!onGround) {
    if (w.air_action) return;
    if (r < 625)
      AI_Jump_Attack(w, random);
    else
      drawFromSpecials(w, opponent, r, random);
    return;
  }

  if (w.ai_charge) {
    AI_Charge_Ki(w);
    return;
  }
  if (formRules(w, opponent, true, random)) return;
  if (s.guarding && AI_Guard(w, opponent)) return;
  if (r < 500)
    AI_Ground_Move(w, random);
  else if (r < 625)
    AI_Ground_Attack(w, random);
  else
    drawFromSpecials(w, opponent, r, random);
}

void AI_Charge_Ki(Warrior& w) {
  WarriorStatus& s = w.status;
  if (s.ki >= kMaxPoints || !w.ai_charge) return;
  int32_t row = s.ki < 100 ? kRowPowerUpLow : s.ki < 200 ? kRowPowerUpMid : kRowPowerUpHigh;
  s.anim_pos = w.shown_anim == row ? w.shown_pos : -1;
  s.anim = row;
  s.ki += 2;
}

bool AI_Guard(Warrior& w, const WarriorStatus& opponent) {
  bool threat = opponent.current_frame.event == 'A' || opponent.current_frame.event == 'H';
  for (const Shot& shot : opponent.shots)
    if (shot.live) threat = true;
  if (!threat) return false;
  // The plan may have re-rolled the choice to "no guard" this very tick: the fighter still
  // holds still for it, as it guarded when the tick began.
  int32_t row = w.ai_guard == kAiGuardStand    ? kRowGuard
                : w.ai_guard == kAiGuardCrouch ? kRowCrouchGuard
                                               : -1;
  if (row >= 0) {
    if (w.status.anim != row) w.status.anim_pos = 0;
    w.status.anim = row;
  }
  return true;
}
