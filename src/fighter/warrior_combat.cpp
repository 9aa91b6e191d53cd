// Body hits between the fighters, the knock-out test and the meteo gauge rules.
#include <cstdint>

#include "fighter/warrior.h"

namespace {

constexpr int32_t kMeteoGain = 5;
constexpr int32_t kStanceMeteoGain = 10;
constexpr int32_t kMaxMeteo = 100;

bool isRow(int32_t n) {
  return n >= 0 && n < kMaxAnimations;
}

// Damage may be anything a file holds; life is held to the 32-bit range.
int32_t saturate(double v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}

// The row entry behind an 'H' frame names the animation that follows a connecting hit. The
// position moves past it whatever it holds; an entry that is not a row (a row's end marker, a
// number past the table) starts nothing, as if the hit had no follow-up.
void startFollowUp(Warrior& w) {
  int32_t& row = w.status.state == kStateJumping ? w.air_anim : w.status.anim;
  int32_t& pos = w.status.state == kStateJumping ? w.air_pos : w.status.anim_pos;
  int32_t played = w.status.state == kStateJumping ? w.air_anim : w.shown_anim;
  ++pos;
  int32_t next = pos >= 0 && pos < kRowValues ? w.Row(played).steps[pos] : -1;
  if (!isRow(next)) return;
  row = next;
  pos = -1;
}

}  // namespace

// Update, after placing a drawable frame: writes a connecting hit into the opponent's status.
void Warrior::Apply_Hit(WarriorStatus& opponent) {
  const FrameRecord& f = Shown_Frame();
  if ((f.event != 'A' && f.event != 'H') || f.hit_class == 'x') return;
  char guard = opponent.current_frame.vulnerable;
  if (guard == 'x' || guard == 'P' || !Rects_Touch(status.dst_rect, opponent.dst_rect)) return;

  // A timed form soaks up the hit and ends.
  if (opponent.timed_form) {
    opponent.timed_form = 0;
    opponent.state = kStateHit;
    return;
  }

  if (opponent.current_frame.event != 'D') {
    opponent.life = saturate(double(opponent.life) - f.damage);
    // Truncated towards zero: 93 - 3.5 leaves 89.
    if (race == 1) opponent.life = saturate(opponent.life - double(form) * f.damage * 0.5);
    opponent.anim = Reaction_Anim(f.reaction);
    opponent.falling = 0;
    opponent.state = kStateHit;
  } else if (opponent.guarding) {
    opponent.state = kStateBlocking;
    if (opponent.anim == kRowGuard) opponent.anim = kRowGuardBlock;
    if (opponent.anim == kRowCrouchGuard) opponent.anim = kRowCrouchGuardBlock;
    if (status.attack_kind != 1) opponent.life = saturate(opponent.life - 1.0);
  }

  if (status.meteo_rule == 4 && status.attack_kind == 1) status.meteo += kMeteoGain;
  if (opponent.meteo_rule == 1 || opponent.meteo_rule == 3) opponent.meteo += kMeteoGain;
  if (status.meteo_rule == 3) status.meteo += kMeteoGain;

  opponent.anim_pos = -1;
  status.hit_landed = 1;
  opponent.facing_left = status.facing_left ? 0 : 1;

  if (f.event == 'H') startFollowUp(*this);
}

// Update, every tick: life gone ends the fighter's alive flag.
void Warrior::Check_KO() {
  if (status.alive && status.life < 1) {
    status.life = 0;
    status.alive = 0;
  }
}

// Update, every tick: the Fist+Foot stance's meteo for rule 2, and the gauge's cap.
void Warrior::Meteo_Stance_Bonus() {
  if (status.meteo_rule == 2) {
    if (status.state == kStateFistFoot) {
      if (!stance_bonus_given) {
        status.meteo += kStanceMeteoGain;
        stance_bonus_given = 1;
      }
    } else {
      stance_bonus_given = 0;
    }
  }
  if (status.meteo > kMaxMeteo) status.meteo = kMaxMeteo;
}
