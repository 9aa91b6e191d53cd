// The Warrior's reset, its reaction rows and frames, and its key bindings.
#include "fighter/warrior.h"

#include <cstring>
#include <string>

#include "input/key_files.h"
#include "shell/error_log.h"

int32_t ground_y = 180;

void Warrior::Reset(int32_t side, const WarriorStatus& opponent) {
  vx = vy = 0;
  fly_ki_timer = 0;
  flick_cooldown = 0;
  air_action = 0;
  air_move = 0;
  timed_form_active = timed_form_timer = 0;
  form_up_chord = form_down_chord = 0;
  in_forward = in_back = in_up = in_down = in_fist = in_foot = in_kishot = in_powerup =
      in_travel = in_flickstep = 0;
  next_shot = 0;
  form = 0;
  hold_first_frame = 1;
  status.anim = status.anim_pos = 0;
  shown_anim = shown_pos = 0;
  air_anim = air_pos = 1;
  status.facing_left = side;
  status.state = 0;
  status.attack_kind = 1;
  status.ki = 0;
  status.hit_landed = 0;
  status.charging = status.charge_pending = 0;
  status.refresh_imports = 0;
  status.falling = 0;
  status.timed_form = 0;

  if (side == 1) {
    status.x = 220;
    ReadKeys(kPlayerKeyFiles[1]);
    joystick_id = 2;
  } else {
    status.x = 100;
    ReadKeys(kPlayerKeyFiles[0]);
    joystick_id = 1;
  }

  status.y = 180;
  status.life = 300;
  status.meteo = 0;
  status.alive = 1;
  ground_y = 180;
  fall_speed = 1.0f;

  for (Shot& shot : status.shots) {
    shot.active = 0;
    shot.blt_fx.size = 100;
  }

  Import_Reactions(opponent);

  status.guarding = 0;
  kishot_burst = kishot_burst_timer = 0;
  ki_regenerated = 0;
  status.freeze_opponent = 0;
  ai_move_timer = ai_attack_timer = ai_special_timer = ai_bka_timer = ai_meteo_timer =
      ai_charge_timer = 0;
  half_speed_phase = 1;
  content_fault_logged = 0;
}

void Warrior::Import_Reactions(const WarriorStatus& opponent) {
  std::memcpy(&animations[kFirstReactionRow], opponent.exported_animations,
              sizeof opponent.exported_animations);
  std::memcpy(&frames[kFirstReactionFrame], opponent.exported_frames,
              sizeof opponent.exported_frames);
}

void Warrior::Export_Reactions() {
  for (int i = 0; i < kReactionRows; ++i)
    if (animations[kFirstReactionRow + i].defined)
      status.exported_animations[i] = animations[kFirstReactionRow + i];
  for (int i = 0; i < kReactionFrames; ++i)
    if (frames[kFirstReactionFrame + i].sprite != -1)
      status.exported_frames[i] = frames[kFirstReactionFrame + i];
}

void Warrior::ReadKeys(const char* path) { ReadKeyCodes(path, keys, kKeyBindings); }

void Warrior::Stop_Shots_And_Shadow() {
  for (Shot& shot : status.shots) shot.active = 0;
  status.shadow.frames_left = 0;
}

namespace {

// What a fighter is given where its content names a row or frame that does not exist.
AnimationRow emptyRow() {
  AnimationRow row{};
  row.next = 1;
  return row;
}
const AnimationRow kEmptyRow = emptyRow();

FrameRecord blankFrame() {
  FrameRecord f{};
  f.sprite = -1;
  f.event = 'M';
  f.hit_class = 'x';
  f.vulnerable = ' ';
  f.orientation = 'N';
  f.control = 1;
  return f;
}
const FrameRecord kBlankFrame = blankFrame();

bool inTable(int32_t n, int32_t size) { return n >= 0 && n < size; }

}  // namespace

const AnimationRow& Warrior::Row(int32_t anim) const {
  return inTable(anim, kMaxAnimations) ? animations[anim] : kEmptyRow;
}

const FrameRecord& Warrior::Frame_At(int32_t anim, int32_t pos) {
  // A row chosen on a tick whose advance is held back is still at -1: it shows its start.
  if (pos == -1) pos = 0;
  if (inTable(anim, kMaxAnimations) && inTable(pos, kRowValues)) {
    int32_t frame = animations[anim].steps[pos];
    if (inTable(frame, kMaxFrames)) return frames[frame];
  }
  if (!content_fault_logged) {
    content_fault_logged = 1;
    std::string line = std::string(status.name) + ": animation " + std::to_string(anim) +
                       " position " + std::to_string(pos) + " names no frame.";
    LogError(line.c_str());
  }
  int32_t stance = animations[1].steps[0];
  return inTable(stance, kMaxFrames) ? frames[stance] : kBlankFrame;
}

const SpriteEntry* Warrior::Drawable_Sprite(const FrameRecord& frame) const {
  if (!inTable(frame.sprite, kMaxSprites)) return nullptr;
  const SpriteEntry& s = sheet.sprites[frame.sprite];
  if (!inTable(s.image, kMaxImages) || !sheet.images[s.image].loaded) return nullptr;
  return &s;
}

bool Rects_Touch(const platform::Rect& a, const platform::Rect& b) {
  return !(b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top);
}

int32_t Reaction_Anim(char letter) {
  return letter >= 'B' && letter <= 'Z' ? 200 + (letter - 'A') : 200;
}
