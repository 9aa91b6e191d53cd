// A human fighter's input step: keys and joystick to one command a tick, the two command
// histories, repeat suppression, race 1 ki and form rules, charges, guarding, and the
// recognition of special moves, big ki attacks and Meteo moves.
#include <cstring>

#include "fighter/warrior.h"
#include "input/keyboard.h"
#include "shell/error_log.h"

namespace {

bool held(const SideInput& in, Binding b) {
  return (in.keys >> b) & 1u;
}

// How many characters of a move's sequence count: its len, cut to what the field holds.
template <typename Entry>
int32_t sequenceLength(const Entry& entry) {
  int32_t stored = int32_t(strnlen(entry.seq, sizeof entry.seq));
  int32_t len = entry.len < stored ? entry.len : stored;
  return len > 0 ? len : 0;
}

// The scan shared by the three move lists: the move's last command is this tick's, and its
// commands, newest first, appear in order somewhere in the last 20 ticks of either history.
template <typename Entry>
bool completed(const Entry& entry, const char (&inputs)[kHistory],
               const char (&commands)[kHistory]) {
  int32_t len = sequenceLength(entry);
  if (len == 0) return false;
  if (entry.seq[0] != inputs[0] && entry.seq[0] != commands[0]) return false;
  int32_t pos = 0;
  for (int i = 0; i < kHistory; ++i) {
    if (inputs[i] == entry.seq[pos] || commands[i] == entry.seq[pos]) {
      if (++pos == len) return true;
    }
  }
  return false;
}

// The entries before a list's end entry; a count from elsewhere never reaches past the table.
int32_t listCount(int32_t count, int32_t capacity) {
  if (count < 0) return 0;
  return count < capacity - 1 ? count : capacity - 1;
}

}  // namespace

void Warrior::Take_Input(const SideInput& in) {
  // Left and right are screen directions; forward and back depend on the facing.
  switch (in.joy_direction) {
    case kJoyLeft:
      (status.facing_left ? in_forward : in_back) = 1;
      break;
    case kJoyRight:
      (status.facing_left ? in_back : in_forward) = 1;
      break;
    case kJoyUp:
      in_up = 1;
      break;
    case kJoyDown:
      in_down = 1;
      break;
    default:
      break;
  }
  int32_t* buttons[6] = {&in_fist, &in_foot, &in_kishot, &in_powerup, &in_travel, &in_flickstep};
  for (int k = 0; k < 6; ++k)
    if ((in.joy_buttons >> k) & 1u) *buttons[k] = 1;
  if (held(in, kBindLeft)) (status.facing_left ? in_forward : in_back) = 1;
  if (held(in, kBindRight)) (status.facing_left ? in_back : in_forward) = 1;
  if (held(in, kBindUp)) in_up = 1;
  if (held(in, kBindDown)) in_down = 1;
  if (held(in, kBindFist)) in_fist = 1;
  if (held(in, kBindFoot)) in_foot = 1;
  if (held(in, kBindKiShot)) in_kishot = 1;
  if (held(in, kBindKiPowerup)) in_powerup = 1;
  if (held(in, kBindTravel)) in_travel = 1;
  if (held(in, kBindFlickstep)) in_flickstep = 1;
}

void Warrior::Compose_Command() {
  char& command = inputs[0];
  if (in_forward) {
    command = in_up ? 'l' : in_down ? 's' : 'f';
  } else if (in_back) {
    command = in_up ? 'L' : in_down ? 'S' : 'b';
  } else if (in_up) {
    command = 'u';
  } else if (in_down) {
    command = 'd';
  }

  if (in_fist) {
    command = '1';
    if (in_down) command = '!';
    if (in_foot) {
      command = 't';
      form_up_chord = 1;
    }
    if (in_kishot) command = 'P';
  } else if (in_foot) {
    command = '2';
    if (in_down) command = '@';
    if (in_kishot) command = 'K';
  } else if (in_kishot) {
    command = '3';
    if (in_powerup) form_down_chord = 1;
  } else if (in_powerup) {
    command = '4';
  } else if (in_travel) {
    command = '5';
    if (in_up) command = 'U';
    if (in_down) command = 'D';
    if (in_forward) command = 'F';
    if (in_back) command = 'B';
  } else if (in_flickstep) {
    command = '6';
    if (in_up) command = 'i';
    if (in_down) command = 'm';
    // 'j' and 'k' are screen sides: forward is Left when facing left. The back direction is
    // looked at last, so it wins when both are held.
    if (in_forward) command = status.facing_left ? 'j' : 'k';
    if (in_back) command = status.facing_left ? 'k' : 'j';
  }
}

void Warrior::Process_Input(WarriorStatus& opponent, const SideInput& in) {
  std::memmove(&inputs[1], &inputs[0], kHistory - 1);
  std::memmove(&commands[1], &commands[0], kHistory - 1);
  inputs[0] = 'n';
  in_forward = in_back = in_up = in_down = in_fist = in_foot = in_kishot = in_powerup = in_travel =
      in_flickstep = 0;
  form_up_chord = form_down_chord = 0;

  Take_Input(in);
  Compose_Command();

  status.guarding = inputs[0] == 'b' || inputs[0] == 'S' ? 1 : 0;

  if (status.state == kStateHit || status.state == kStateBlocking) {
    // Being hit: the composed command goes into inputs unsuppressed, and commands repeats its
    // last entry, so moves entered meanwhile still count.
    status.charging = 0;
    if (race == 1 && form > 0 && status.ki < 50 * form) {
      Drop_Form(opponent);
    }
    return;
  }

  if (race == 1) {
    // The lower the life, the sooner the ki comes back.
    if (ki_regen_timer > status.life && status.alive) {
      if (status.ki < kMaxPoints) status.ki += form + 1;
      ki_regen_timer = 0;
      ki_regenerated = 1;
    } else {
      ++ki_regen_timer;
    }
  }

  char& command = inputs[0];
  if (command == '1' || command == '!') {
    if (fist_latch)
      command = command == '1' ? 'n' : 'd';
    else
      fist_latch = 1;
  } else {
    fist_latch = 0;
  }
  if (command == '2' || command == '@') {
    if (foot_latch)
      command = command == '2' ? 'n' : 'd';
    else
      foot_latch = 1;
  } else {
    foot_latch = 0;
  }
  // A held Ki Shot keeps a charge going, so it repeats while charging.
  if (!status.charging) {
    if (command == '3') {
      if (kishot_latch)
        command = 'n';
      else
        kishot_latch = 1;
    } else {
      kishot_latch = 0;
    }
  }
  commands[0] = command;

  Friction(vx);
  Friction(vy);

  if (status.ki < 0) {
    ++status.ki;
    return;
  }

  int32_t control = Shown_Frame().control;
  if (control == 0) {
    Charge_Release();
    return;
  }
  if (control != 1) return;

  Flickstep(opponent);

  const bool onGround = status.y >= ground_y;
  if (!onGround && status.state != kStateFlying) {
    if (air_action) return;
    Jump_Attack();
    Match_Specials();
    Match_Bigkiattacks();
    Match_Meteos(opponent);
    return;
  }

  if (race == 1) {
    if (form < form_count && form_up_chord && ki_regenerated && status.ki >= kMaxPoints) {
      Raise_Form(opponent);
      status.ki = 100 * form;
      status.anim = kRowEntrance;
      status.anim_pos = 0;
      if (onGround) status.state = kStateStanding;
      ki_regenerated = 0;
      status.freeze_opponent = 1;
      return;
    }
    if (form > 0 && form_down_chord && ki_regenerated) {
      Drop_Form(opponent);
      status.life = CapPoints(status.life + status.ki / 2);
      status.ki = 0;
      ki_regenerated = 0;
      if (onGround) status.state = kStateStanding;
      return;
    }
  }

  if (status.guarding && Guard(opponent)) return;

  if (onGround) {
    Ground_Move();
    Ground_Attack();
  } else {
    Flight_Move();
    Flight_Attack();
  }
  Ki_Powerup();
  Match_Specials();
  Match_Bigkiattacks();
  Match_Meteos(opponent);
}

void Warrior::Charge_Release() {
  if (!status.charging) return;
  if (inputs[0] == '3' || ai_charge) {
    if (status.ki < kMaxPoints) ++status.ki;
    return;
  }
  status.charging = 0;
  status.charge_pending = 0;
  int32_t release = status.ki <= 100 ? 0 : status.ki <= 200 ? 1 : 2;
  // charge_bka was set by the matcher from the list; a bad one ends the charge in the stance.
  bool known = charge_bka >= 0 && charge_bka < kMaxBigKiAttacks;
  status.anim = known ? Attacks().bigkiattacks[charge_bka].charge_anims[release] : kRowStance;
  status.anim_pos = -1;
  status.ki = 0;
}

bool Warrior::Guard(const WarriorStatus& opponent) {
  bool threatened = opponent.current_frame.event == 'A' || opponent.current_frame.event == 'H';
  for (const Shot& shot : opponent.shots)
    if (shot.live) threatened = true;
  if (!threatened) return false;
  int32_t guard = inputs[0] == 'S' ? kRowCrouchGuard : kRowGuard;
  // Position 0, not -1: a guard's first advance lands on its row's second entry.
  if (status.anim != guard) status.anim_pos = 0;
  status.anim = guard;
  return true;
}

void Warrior::Match_Specials() {
  const Footing footing = FootingOf(status.state);
  int32_t count = listCount(Attacks().special_count, kMaxSpecials);
  for (int32_t i = 0; i < count; ++i) {
    const SpecialEntry& move = Attacks().specials[i];
    if (!completed(move, inputs, commands)) continue;
    if (move.seq[sequenceLength(move) - 1] == '3') {
      // A move started by a ki shot uses up the burst, or pays for one once it is used.
      if (kishot_burst < 3) {
        kishot_burst = 3;
        kishot_burst_timer = 0;
      } else if (status.ki <= 20) {
        return;
      } else {
        status.ki -= 20;
        kishot_burst_timer = 0;
      }
    }
    if (!KindFits(move.kind, footing)) continue;
    Start_Listed_Move(move.animation, footing);
    status.attack_kind = 2;
    return;
  }
}

void Warrior::Match_Bigkiattacks() {
  const Footing footing = FootingOf(status.state);
  int32_t count = listCount(Attacks().bigkiattack_count, kMaxBigKiAttacks);
  for (int32_t i = 0; i < count; ++i) {
    const bigkiattack& move = Attacks().bigkiattacks[i];
    if (!completed(move, inputs, commands)) continue;
    int32_t price = 100 * move.cost - 5;
    if (status.ki <= price) continue;
    if (KindFits(move.kind, footing)) {
      Start_Listed_Move(move.animation, footing);
      status.ki -= price;
    } else if (footing == Footing::Ground && move.kind == 'C') {
      Start_Listed_Move(move.animation, footing);
      status.ki = 0;
      status.charge_pending = 1;
      charge_bka = i;
    } else {
      continue;
    }
    status.freeze_opponent = 1;
    status.attack_kind = 3;
    return;
  }
}

void Warrior::Match_Meteos(WarriorStatus& opponent) {
  const Footing footing = FootingOf(status.state);
  int32_t count = listCount(Attacks().meteo_count, kMaxMeteos);
  for (int32_t i = 0; i < count; ++i) {
    const MeteoEntry& move = Attacks().meteos[i];
    if (!completed(move, inputs, commands)) continue;
    if (status.meteo < kMeteoComboGauge) continue;
    const bool raisesForm = move.kind == 'L' || move.kind == 'S';
    if (KindFits(move.kind, footing)) {
      Start_Listed_Move(move.animation, footing);
    } else if (footing == Footing::Ground && raisesForm && form < form_count) {
      const char kind = move.kind;  // raising the form puts another move list in play
      Start_Listed_Move(move.animation, footing);
      Raise_Form(opponent);
      status.freeze_opponent = 1;
      if (kind == 'L') {
        if (status.ki > 1) {
          status.life = CapPoints(status.life + status.ki / 2);
          status.ki = 0;
        }
      } else {
        status.timed_form = 1;
        status.ki = 0;
      }
    } else {
      continue;
    }
    status.meteo = 0;
    status.attack_kind = 4;
    return;
  }
}
