// The Warrior: one fighter's loaded content, its live state, and the status its opponent sees.
#pragma once

#include <cstdint>
#include <type_traits>

#include "audio/sound_list.h"
#include "content/animation.h"
#include "content/attacks.h"
#include "content/roster.h"
#include "content/sprite_sheet.h"
#include "platform/sound_buffer.h"
#include "platform/surface.h"

constexpr int kFormRows = 3;          // forms 0, 1 and 2 have surfaces
constexpr int kMaxForms = kFormRows - 1;  // forms above the base form
constexpr int kSurfacesPerForm = 200;
constexpr int kSoundBuffers = 20;
constexpr int kShots = 20;
constexpr int kHistory = 20;
constexpr int kReactionRows = 26;     // rows 200..225
constexpr int kReactionFrames = 100;  // frames 200..299
constexpr int kFirstReactionRow = 200;
constexpr int kFirstReactionFrame = 200;

// The screen y of the floor, kept by the stage camera.
extern int32_t ground_y;

// One projectile.
struct Shot {
  int32_t x;
  int32_t y;
  int32_t active;
  int32_t live;
  int32_t anim;
  int32_t pos;
  int32_t clip_x;
  int32_t kind;
  char mirror;
  int32_t facing_left;
  int32_t attack_kind;
  platform::Rect src_rect;
  platform::Rect dst_rect;
  platform::BltFx blt_fx;
  int32_t dir_x;
  int32_t dir_y;
};

// The blinking after-image some moves leave behind.
struct Shadow {
  FrameRecord frame;
  platform::BltFx fx;
  int32_t frames_left;
  int32_t blink_phase;
  char mirror;
  platform::Rect src_rect;
  platform::Rect dst_rect;
};

// What the opponent sees of a fighter, and the part it writes its hits into.
struct WarriorStatus {
  int32_t anim_pos;
  int32_t anim;
  int32_t facing_left;
  int32_t x;
  int32_t y;
  int32_t state;
  int32_t attack_kind;
  int32_t alive;
  int32_t ki;
  int32_t life;
  int32_t meteo;
  int32_t hit_landed;
  int32_t charging;
  int32_t charge_pending;
  char name[kTextField];
  platform::Rect dst_rect;
  platform::Rect src_rect;
  AnimationRow exported_animations[kReactionRows];
  FrameRecord exported_frames[kReactionFrames];
  FrameRecord current_frame;
  int32_t refresh_imports;
  int32_t guarding;
  int32_t falling;
  Shot shots[kShots];
  int32_t meteo_rule;
  Shadow shadow;
  int32_t freeze_opponent;
  int32_t timed_form;
};

struct Warrior {
  int32_t race;
  platform::Surface* image_surfaces[kFormRows][kSurfacesPerForm];
  platform::SoundBuffer* sound_buffers[kSoundBuffers];
  SpriteSheet sheet;  // images, last_image, sprites and colour_key of the form being played
  AnimationRow animations[kMaxAnimations];
  FrameRecord frames[kMaxFrames];
  AttackTable attacks;
  SoundList sound_list;
  int32_t form;
  int32_t form_count;

  // Drawing work values.
  int32_t src_top, src_left, src_bottom, src_right;
  int32_t dst_top, dst_left, dst_bottom, dst_right;
  HResult blt_result;
  platform::BltFx blt_fx;

  // Private live state.
  int32_t shown_anim, shown_pos;
  int32_t air_anim, air_pos;
  char commands[kHistory];
  char inputs[kHistory];
  char mirror;
  float fall_speed;
  int32_t joystick_id;
  int32_t hold_first_frame;
  int32_t air_action;
  int32_t flick_cooldown;
  int32_t shots_fired;
  int32_t next_shot;
  int32_t always_fly;
  int32_t fly_ki_timer;
  int32_t fist_latch, foot_latch, kishot_latch;
  int32_t air_move;
  int32_t form_up_chord, form_down_chord;
  int32_t image_count[4];
  int32_t timed_form_active, timed_form_timer;
  int32_t in_forward, in_back, in_up, in_down, in_fist, in_foot, in_kishot, in_powerup,
      in_travel, in_flickstep;
  int32_t keys[10];
  int32_t charge_bka;
  int32_t ki_regen_timer;
  int32_t kishot_burst, kishot_burst_timer;
  int32_t stance_bonus_given;
  int32_t half_speed_phase;
  int32_t ki_regenerated;
  float vx, vy;
  int32_t has_forms;
  // The computer opponent's choices and timers.
  int32_t ai_move, ai_guard, ai_attack;
  int32_t ai_special_ok, ai_bka_ok, ai_charge, ai_meteo_ok;
  int32_t ai_move_timer, ai_attack_timer, ai_special_timer, ai_bka_timer, ai_meteo_timer,
      ai_charge_timer;
  int32_t ai_last_facing;
  // A row or frame the content names but does not have was reported this battle.
  int32_t content_fault_logged;

  IdRecord id;
  WarriorStatus status;

  // Battle and training, before a fight: loads a character in its fixed order.
  bool get_data(const char* idPath);
  // Battle and training, after both loads: the surfaces of the base form. Always true.
  bool get_images();
  // get_data, for a character with forms: the surfaces of forms 1 and up.
  bool get_form_images();
  // Battle and training end: gives up the surfaces of every form.
  void free_images();
  // Form changes: the files of the current form, skipping those equal to the base form's.
  bool Load_Form();
  // Form changes: the files of the current form, all of them.
  bool Reload_Form();
  // Form changes: the base form's files, whatever the form.
  bool Load_Base_Form();
  // Battle start and form changes: one sound buffer per name of the sound list.
  void Load_Sound_Bank();
  // Form changes and battle end: gives up every sound buffer.
  void Free_Sound_Bank();
  // Battle and training, after both fighters loaded: the reset values of a side (0 left).
  void Reset(int32_t side, const WarriorStatus& opponent);
  // Reset and form changes: takes the opponent's reaction rows and frames.
  void Import_Reactions(const WarriorStatus& opponent);
  // Reset: the ten key bindings from a key file.
  void ReadKeys(const char* path);

  // Copies the defined reaction rows and the reaction frames that have a sprite into status.
  void Export_Reactions();
  // Every loader: stops all shots and ends the after-image.
  void Stop_Shots_And_Shadow();
  // Form loaders: a sound list path ("undefined" empties the list) and its sound bank; false
  // after logging failure when the list cannot be read.
  bool Swap_Sounds(const char* path, const char* failure);

  // One tick of the fighter; false when drawing failed.
  bool Update(int32_t enabled, int32_t human, WarriorStatus& opponent);
  void Advance_Animation(WarriorStatus& opponent);
  void Move(WarriorStatus& opponent);
  void Keep_Apart(const WarriorStatus& opponent);

  // The input step of a human fighter and its parts.
  void Process_Input(WarriorStatus& opponent);
  void Read_Joystick();
  bool Read_Keyboard();
  void Compose_Command();
  void Charge_Release();
  bool Guard(const WarriorStatus& opponent);
  void Match_Specials();
  void Match_Bigkiattacks();
  void Match_Meteos(WarriorStatus& opponent);

  // The action handlers the input step calls.
  void Ground_Move();
  void Ground_Attack();
  void Ki_Powerup();
  void Flight_Move();
  void Flight_Attack();
  void Jump_Attack();
  void Flickstep(const WarriorStatus& opponent);

  // Drawing and sound cues.
  void Update_Mirror();
  void Place_Frame();
  bool Drawing_Handler();
  void Cast_Shadow(int32_t duration);
  void Draw_Shadow();
  void Play_Cue();

  // Combat.
  void Apply_Hit(WarriorStatus& opponent);
  void Check_KO();
  void Meteo_Stance_Bonus();

  // The shots, once per frame after both fighters' updates; false when drawing failed.
  bool UpdateShots(WarriorStatus& opponent);

  // A row by number; a number outside the table gives an empty row (not defined, next 1).
  const AnimationRow& Row(int32_t anim) const;
  // The frame at a position of a row. A row, position or frame number outside its table is
  // reported once per battle ("... names no frame.") and gives the stance's first frame, or a
  // blank frame (no sprite, no event) when that is missing too.
  const FrameRecord& Frame_At(int32_t anim, int32_t pos);
  // The frame shown this tick.
  const FrameRecord& Shown_Frame() { return Frame_At(shown_anim, shown_pos); }
  // The sprite a frame names and its image, when both exist and the image loaded; else null.
  const SpriteEntry* Drawable_Sprite(const FrameRecord& frame) const;
  // Update, for a frame it cannot draw: a sprite showing a picture that did not load is
  // reported once per battle, so the content's author learns which file it was.
  void Report_Unloaded_Picture(const FrameRecord& frame);
};

static_assert(std::is_trivially_copyable_v<Warrior>, "a snapshot of a fighter is a copy");
static_assert(std::is_trivially_copyable_v<WarriorStatus>);

// Hits: true unless one rectangle lies wholly beside the other; shared edges touch.
bool Rects_Touch(const platform::Rect& a, const platform::Rect& b);
// The reaction row a hit's letter picks: 'B'..'Z' rows 201..225, anything else 200.
int32_t Reaction_Anim(char letter);

// get_data: reads a VTL file into the warrior's always_fly, meteo_rule, has_forms and id.forms.
bool Get_VTL(Warrior& warrior, const char* path);
