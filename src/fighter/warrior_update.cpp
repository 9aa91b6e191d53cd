// One tick of a fighter: its order of steps, the animation advance with its frame events, the
// movement, flight, falling and landing, and the pushing apart of the two fighters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fighter/fighter_math.h"
#include "fighter/warrior.h"
#include "shell/error_log.h"
#include "shell/random.h"

namespace {

constexpr int32_t kScreenRight = 320;
constexpr int32_t kTopLimit = 60;
constexpr int32_t kEdgeZone = 10;          // a fighter hit this near an edge pushes the attacker
constexpr int32_t kCornerPushRange = 160;  // ... when the attacker is closer than this
constexpr int32_t kPushMargin = 5;
constexpr int32_t kWarpDistance = 5;
constexpr int32_t kRecoveryKi = 10;
constexpr int32_t kTimedFormRegenTicks = 75;  // a life point when the timer passes this
constexpr int32_t kFlightDrainTicks = 15;
constexpr int32_t kAlwaysFlyDrainTicks = 60;
constexpr float kFallGrowth = 1.5f;

// Event frames take no display time, so a row made only of them would spin for ever; a tick
// gives up after this many passes and shows what it has.
constexpr int32_t kMaxEventPasses = 1000;

bool isRow(int32_t n) {
  return n >= 0 && n < kMaxAnimations;
}

// Content names rows at run time (next, follow-ups, shot entries, event arguments); one that
// does not exist becomes the stance.
int32_t rowOrStance(int32_t n) {
  return isRow(n) ? n : kRowStance;
}

int32_t capPoints(int64_t v) {
  return v > kMaxPoints ? kMaxPoints : saturate(v);
}

bool inAirStates(int32_t state) {
  return state == kStateJumping || state == kStateHighJumping || state == kStateFlying;
}
bool hitStates(int32_t state) {
  return state == kStateHit || state == kStateBlocking;
}

// The entry of a row at a position, read as data rather than as a frame: -1 when the position
// lies outside the row.
int32_t rowEntry(const Warrior& w, int32_t anim, int32_t pos) {
  if (pos < 0 || pos >= kRowValues) return -1;
  return w.Row(anim).steps[pos];
}

bool anySoundPlaying(const Warrior& w) {
  for (int32_t left : w.sound_left)
    if (left > 0) return true;
  return false;
}

// The base cursor moves on, at half speed in a high jump.
void stepBase(Warrior& w) {
  if (w.air_move) return;
  if (w.hold_first_frame) {
    w.hold_first_frame = 0;
    return;
  }
  ++w.status.anim_pos;
  if (w.status.state == kStateHighJumping) {
    // The phase is tested before it toggles: entering the jump with phase 1 shows the first
    // frame at once, never the -1 the command left.
    if (w.half_speed_phase == 0) --w.status.anim_pos;
    w.half_speed_phase ^= 1;
  } else {
    w.half_speed_phase = 1;
  }
}

// The base animation has run past its last frame.
void endBaseRow(Warrior& w, const WarriorStatus& opponent) {
  WarriorStatus& s = w.status;
  const AnimationRow& ended = w.Row(s.anim);
  if (s.state != kStateFlying) {
    if (s.y < w.ground_y) {
      if (hitStates(s.state) || (s.state == kStateStanding && s.attack_kind == 0)) {
        if (ended.next == kRowStance && s.ki > kRecoveryKi) {
          s.state = kStateFlying;
          s.ki -= kRecoveryKi;
        } else {
          s.falling = 1;
        }
      } else if (s.state == kStateJumping || s.state == kStateHighJumping ||
                 s.state == kStateFistFoot || s.state == kStateStanding) {
        s.state = kStateFlying;
        s.facing_left = s.x > opponent.x ? 1 : 0;
      }
    }
    if (s.state == kStateJumping || s.state == kStateHighJumping || hitStates(s.state) ||
        s.state == kStateFistFoot)
      s.state = kStateStanding;
  }
  // A fall keeps its last frame on show; so does a freezing move until its sounds have ended.
  if (s.falling || (s.freeze_opponent && anySoundPlaying(w))) {
    --s.anim_pos;
    return;
  }
  int32_t next = rowOrStance(ended.next);
  if (ended.next == kRowStance && !s.alive) {
    s.anim = kRowKnockedOut;
    if (s.y < w.ground_y) s.falling = 1;
  }
  s.freeze_opponent = 0;
  if (!s.charging && !(!s.alive && s.anim == kRowKnockedOut)) s.anim = next;
  if (s.charge_pending) s.charging = 1;
  s.charge_pending = 0;
  s.anim_pos = 0;
  w.air_action = 0;
  if (s.alive) {
    if (s.x < opponent.x) s.facing_left = 0;
    if (s.x > opponent.x) s.facing_left = 1;
  }
}

// The frame on show is the air overlay's while one runs, else the base animation's.
void showFrame(Warrior& w) {
  w.shown_anim = w.status.anim;
  w.shown_pos = w.status.anim_pos;
  if (inAirStates(w.status.state)) {
    ++w.air_pos;
    if (w.air_pos > w.Row(w.air_anim).last) {
      w.air_anim = kRowStance;
      w.air_pos = 0;
      w.air_move = 0;
    }
    if (w.air_anim != kRowStance) {
      w.shown_anim = w.air_anim;
      w.shown_pos = w.air_pos;
    }
  } else {
    w.air_anim = kRowStance;
    w.air_pos = 0;
    w.air_move = 0;
    w.air_action = 0;
  }
}

// The way an aimed shot goes along one axis: 1 towards greater values, 0 towards smaller, 2 level.
int32_t aim(int32_t from, int32_t to) {
  return to > from ? 1 : (to < from ? 0 : 2);
}

// An 'F' frame: the entries behind it in the running row name the shots' animations.
void fireShots(Warrior& w, const FrameRecord& f, const WarriorStatus& opponent) {
  bool overlay = w.air_anim != kRowStance;
  int32_t row = overlay ? w.air_anim : w.status.anim;
  int32_t& pos = overlay ? w.air_pos : w.status.anim_pos;
  // More shots than a row has entries could only read past it; the slots wrap after 20 anyway.
  int32_t count = f.shot_count < kRowValues ? f.shot_count : kRowValues;
  for (w.shots_fired = 0; w.shots_fired < count; ++w.shots_fired) {
    if (w.next_shot < 0 || w.next_shot >= kShots) w.next_shot = 0;
    Shot& shot = w.status.shots[w.next_shot];
    shot.active = 1;
    shot.live = 1;
    shot.kind = f.shot_kind;
    if (shot.kind == 'V') {
      shot.dir_x = aim(w.status.x, opponent.x);
      shot.dir_y = aim(w.status.y, opponent.y);
    }
    ++pos;
    shot.anim = rowOrStance(rowEntry(w, row, pos));
    shot.x = w.status.x;
    shot.y = w.status.y;
    shot.facing_left = w.status.facing_left;
    shot.attack_kind = w.status.attack_kind;
    shot.pos = -1;
    shot.clip_x = -1;
    w.next_shot = (w.next_shot + 1) % kShots;
  }
}

// An 'l' frame: the form moves by a signed step and the animation goes on where it says. A
// step to a form the fighter does not have is ignored (reported once a battle): past its
// forms it would be drawn from nothing and load files no forms list names.
void changeForm(Warrior& w, const FrameRecord& f, WarriorStatus& opponent) {
  const int64_t target = int64_t(w.form) + f.sprite;
  if (w.form_count <= 0 || target < 0 || target > w.form_count) {
    if (!w.content_fault_logged) {
      w.content_fault_logged = 1;
      std::string line = std::string(w.status.name) + ": a form change by " +
                         std::to_string(f.sprite) + " would reach form " + std::to_string(target) +
                         ", which it does not have.";
      LogError(line.c_str());
    }
  } else {
    w.form = int32_t(target);
    if (f.sprite > 0) w.Load_Form();
    if (f.sprite < 0) w.Reload_Form();
    w.status.timed_form = 0;
    w.timed_form_active = 0;
    w.timed_form_timer = 0;
    w.Import_Reactions(opponent);
    opponent.refresh_imports = 1;
  }
  // A position no row has restarts the stance instead.
  bool position = f.dy >= -1 && f.dy < kRowValues;
  w.status.anim = position ? rowOrStance(f.dx) : kRowStance;
  w.status.anim_pos = position ? f.dy : -1;
}

// An '@' frame: in front of the opponent (dx > 0) or behind it (dx < 0), at its height (dy > 0).
void warp(Warrior& w, const FrameRecord& f, const WarriorStatus& opponent) {
  WarriorStatus& s = w.status;
  if (f.dy > 0) s.y = opponent.y;
  int32_t side = s.facing_left ? kWarpDistance : -kWarpDistance;
  if (f.dx > 0) s.x = saturate(int64_t(opponent.x) + side);
  if (f.dx < 0) s.x = saturate(int64_t(opponent.x) - side);
}

}  // namespace

// The battle and training, once per frame for each fighter.
void Warrior::Update(int32_t enabled, int32_t human, WarriorStatus& opponent,
                     const SideInput& input, Controller computer, Random& random) {
  status.hit_landed = 0;
  shown_image = shadow_shown_image = -1;
  shadow_cast = 0;
  bank_released = cue_started = -1;
  cues_stopped = 0;
  for (int32_t& left : sound_left)
    if (left > 0) --left;

  if (status.timed_form) {
    timed_form_active = 1;
    if (++timed_form_timer > kTimedFormRegenTicks) {
      if (status.life < kMaxPoints) ++status.life;
      timed_form_timer = 0;
    }
  } else {
    if (timed_form_active) {
      // A fighter that lost the form meanwhile (being hit with too little ki) is back in its
      // base form already: the end never takes it below that.
      if (form > 0) {
        --form;
        Reload_Form();
      }
      status.anim = kRowTimedFormEnd;
      status.anim_pos = -1;
      Import_Reactions(opponent);
      opponent.refresh_imports = 1;
    }
    timed_form_timer = 0;
    timed_form_active = 0;
  }

  if (status.refresh_imports) Import_Reactions(opponent);

  // Frozen by the opponent's move: the fighter only shows itself where it stands.
  if (opponent.freeze_opponent) {
    if (Drawable_Sprite(Shown_Frame()) != nullptr) {
      Place_Frame();
      Drawing_Handler();
    }
    return;
  }

  if (opponent.state == kStateFistFoot && status.ki > 0) --status.ki;

  if (human) {
    if (enabled) Process_Input(opponent, input);
  } else if (computer != nullptr) {
    computer(*this, enabled, opponent, random);
  }

  Advance_Animation(opponent, random);
  Play_Cue(random);
  Check_KO();
  Move(opponent);
  if (enabled) Keep_Apart(opponent);
  Update_Mirror();

  if (Drawable_Sprite(Shown_Frame()) != nullptr) {
    Place_Frame();
    if (!status.freeze_opponent) Apply_Hit(opponent);
    Drawing_Handler();
  } else {
    Report_Unloaded_Picture(Shown_Frame());
  }

  Meteo_Stance_Bonus();

  // A follow-up that did not connect is passed over, so its number is never shown as a frame.
  if (Shown_Frame().event == 'H' && !status.hit_landed) {
    if (status.state == kStateJumping)
      ++air_pos;
    else
      ++status.anim_pos;
  }

  status.current_frame = Shown_Frame();
}

// Update, every tick the fighter is not frozen: moves the cursors and acts on the frame reached.
void Warrior::Advance_Animation(WarriorStatus& opponent, Random& random) {
  for (int32_t pass = 0; pass < kMaxEventPasses; ++pass) {
    stepBase(*this);
    if (status.anim_pos > Row(status.anim).last) endBaseRow(*this, opponent);
    showFrame(*this);

    // A copy: an 'l' frame reloads the frames it would point into.
    const FrameRecord f = Shown_Frame();
    switch (f.event) {
      case 'R': {
        int32_t chosen = random.next() % 100 < 50 ? f.dy : f.dx;
        if (chosen != -1) {
          status.anim = rowOrStance(chosen);
          status.anim_pos = -1;
        }
        continue;
      }
      case 'p':
        status.life = capPoints(int64_t(status.life) + f.dx);
        status.ki = capPoints(int64_t(status.ki) + f.dy);
        continue;
      case 'l':
        changeForm(*this, f, opponent);
        return;
      case '@':
        warp(*this, f, opponent);
        continue;
      case 'F':
        fireShots(*this, f, opponent);
        continue;
      default:
        return;
    }
  }
  if (!content_fault_logged) {
    content_fault_logged = 1;
    std::string line = std::string(status.name) + ": animation " + std::to_string(shown_anim) +
                       " never reaches a frame to show.";
    LogError(line.c_str());
  }
}

// Update, after the advance: the frame step, flight, bounds, falling and landing.
void Warrior::Move(WarriorStatus& opponent) {
  WarriorStatus& s = status;

  const FrameRecord& f = air_move ? Frame_At(air_anim, air_pos) : Frame_At(s.anim, s.anim_pos);
  s.x = saturate(s.x + (s.facing_left ? -int64_t(f.dx) : int64_t(f.dx)));
  s.y = saturate(int64_t(s.y) + f.dy);
  if (!air_move && hitStates(s.state)) {
    int64_t apart = std::abs(int64_t(s.x) - opponent.x);
    if (apart < kCornerPushRange) {
      // Knocked into a corner, the fighter passes its knock-back on to the attacker.
      if (s.x > kScreenRight - kEdgeZone) opponent.x = saturate(opponent.x + int64_t(f.dx / 2));
      if (s.x < kEdgeZone) opponent.x = saturate(opponent.x - int64_t(f.dx / 2));
    }
  }

  if (s.state == kStateFlying) {
    s.y += int32_t(vy);
    s.x += s.facing_left ? -int32_t(vx) : int32_t(vx);
    bool flownPast = s.facing_left ? s.x < opponent.x : s.x > opponent.x;
    if (flownPast && s.attack_kind == 0) {
      // Turning about while keeping the drift: the velocity is along the facing.
      vx = -vx;
      s.facing_left = !s.facing_left;
    }
    if (++fly_ki_timer > (always_fly ? kAlwaysFlyDrainTicks : kFlightDrainTicks)) {
      if (s.ki > 0) --s.ki;
      fly_ki_timer = 0;
    }
  } else {
    vx = vy = 0;
  }

  if (s.x < 0) s.x = 0;
  if (s.x > kScreenRight) s.x = kScreenRight;
  if (s.y < kTopLimit) s.y = kTopLimit;

  if (s.ki <= 0 && s.state == kStateFlying && s.attack_kind == 0) {
    s.falling = 1;
    s.state = kStateStanding;
  }

  if (s.falling) {
    if (s.y < ground_y) {
      s.y += int32_t(fall_speed);
      fall_speed *= kFallGrowth;
    }
    if (s.y >= ground_y) s.falling = 0;
  } else {
    fall_speed = 1.0f;
  }

  if (s.y > ground_y) {
    s.y = ground_y;
    if (!hitStates(s.state)) s.state = kStateStanding;
    int32_t next = rowOrStance(Row(shown_anim).next);
    s.anim = next == s.anim ? kRowStance : next;
    s.anim_pos = 0;
    air_move = 0;
    air_anim = kRowStance;
    air_pos = -1;
    s.falling = 0;
  } else if (s.y < ground_y && always_fly && !hitStates(s.state)) {
    s.state = kStateFlying;
  }
}

// Update, while the battle accepts control: faces the opponent and stays out of its picture.
void Warrior::Keep_Apart(const WarriorStatus& opponent) {
  WarriorStatus& s = status;
  if ((s.state == kStateStanding || s.state == kStateFlying) &&
      Frame_At(s.anim, s.anim_pos).control == 1 && vx == 0)
    s.facing_left = s.x > opponent.x ? 1 : 0;

  const FrameRecord& f = Shown_Frame();
  if (f.vulnerable == 'x' || opponent.current_frame.vulnerable == 'x') return;
  // No sprite, or a sprite or image number outside the sheet: nothing to measure. The height is
  // that of the image the sprite names, loaded or not.
  if (f.sprite < 0 || f.sprite >= kMaxSprites) return;
  const SpriteSheet& sheet = Sheet();
  int32_t image = sheet.sprites[f.sprite].image;
  if (image < 0 || image >= kMaxImages) return;
  int32_t h = sheet.images[image].height;
  if (s.y < opponent.y - h / 2 || s.y > opponent.y) return;

  const platform::Rect& r = opponent.dst_rect;
  if (s.x > r.left && s.x <= opponent.x) s.x = r.left - kPushMargin;
  if (s.x < r.right && s.x >= opponent.x) s.x = r.right + kPushMargin;
}
