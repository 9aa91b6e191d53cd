// The Warrior's reset, its reaction rows and frames, and its key bindings.
#include "fighter/warrior.h"

#include <cstring>

#include "input/key_files.h"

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
