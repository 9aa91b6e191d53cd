// The Warrior: one fighter's loaded content, its live state, and the status its opponent sees.
#pragma once

#include <cstdint>
#include <type_traits>

#include "fighter/fighter_content.h"
#include "fighter/fighter_rules.h"
#include "input/frame_input.h"
#include "platform/sound_buffer.h"
#include "platform/surface.h"
#include "shell/random.h"

constexpr int kShots = 20;
constexpr int kHistory = 20;
constexpr int kReactionRows = 26;     // rows 200..225
constexpr int kReactionFrames = 100;  // frames 200..299
constexpr int kFirstReactionRow = 200;
constexpr int kFirstReactionFrame = 200;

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
  // The image this frame shows of the shot (-1: none), for the drawing after the step: a shot
  // shown and then put out by the opponent's shots in the same frame is still seen.
  int32_t shown_image;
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
  // The form whose animation file gave each reaction row and frame the fighter lends its
  // opponent (the last file read that defines it), -1 for none.
  int8_t exported_rows[kReactionRows];
  int8_t exported_frames[kReactionFrames];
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

// A fighter's live state: everything its tick changes. What it plays from (sheets, rows,
// frames, attacks, sounds of every form) is its FighterContent, bound for the fight.
struct Warrior {
  const FighterContent* content;  // this fighter's loaded files
  const FighterContent* rival;    // the opponent's, which lends the reaction rows and frames
  // Copied from the content when it is bound.
  int32_t race;
  int32_t form_count;
  int32_t always_fly;
  int32_t has_forms;
  int32_t form;
  int32_t ground_y;  // the screen y of the floor, as the camera put it this frame
  // Frames left to play of each sound of the bank in play (0: silent). A cue does not start a
  // sound that still plays, and a freezing move lasts until every one is silent.
  int32_t sound_left[kSoundBuffers];
  // What this tick asks of the sound device, for the sound player to do after the step: the
  // bank let go of by a form change (-1 none), the sounds stopped (bit n for sound n) and the
  // sound started (-1 none), in that order.
  int32_t bank_released;
  uint32_t cues_stopped;
  int32_t cue_started;
  // The form whose file each part of the content in play was read from: a form change reads
  // only the files that differ from the base form's, so they can come from different forms.
  int32_t sheet_form, animation_form, attacks_form, sounds_form, bank_form;
  // The form of the opponent whose file gave each reaction row and frame in play (-1: none).
  int8_t imported_rows[kReactionRows];
  int8_t imported_frames[kReactionFrames];

  // Drawing work values.
  int32_t src_top, src_left, src_bottom, src_right;
  int32_t dst_top, dst_left, dst_bottom, dst_right;
  platform::BltFx blt_fx;
  // What this tick put on show, for the drawing after the step: the image of the fighter's
  // sprite (status.src_rect to status.dst_rect) and of its after-image (status.shadow), -1 for
  // none; and the length of an after-image cast this tick (0: none).
  int32_t shown_image;
  int32_t shadow_shown_image;
  int32_t shadow_cast;

  // Private live state.
  int32_t shown_anim, shown_pos;
  int32_t air_anim, air_pos;
  char commands[kHistory];
  char inputs[kHistory];
  char mirror;
  float fall_speed;
  int32_t hold_first_frame;
  int32_t air_action;
  int32_t flick_cooldown;
  int32_t shots_fired;
  int32_t next_shot;
  int32_t fly_ki_timer;
  int32_t fist_latch, foot_latch, kishot_latch;
  int32_t air_move;
  int32_t form_up_chord, form_down_chord;
  int32_t timed_form_active, timed_form_timer;
  int32_t in_forward, in_back, in_up, in_down, in_fist, in_foot, in_kishot, in_powerup, in_travel,
      in_flickstep;
  int32_t charge_bka;
  int32_t ki_regen_timer;
  int32_t kishot_burst, kishot_burst_timer;
  int32_t stance_bonus_given;
  int32_t half_speed_phase;
  int32_t ki_regenerated;
  float vx, vy;
  // The computer opponent's choices and timers.
  int32_t ai_move, ai_guard, ai_attack;
  int32_t ai_special_ok, ai_bka_ok, ai_charge, ai_meteo_ok;
  int32_t ai_move_timer, ai_attack_timer, ai_special_timer, ai_bka_timer, ai_meteo_timer,
      ai_charge_timer;
  int32_t ai_last_facing;
  // A row or frame the content names but does not have was reported this battle.
  int32_t content_fault_logged;

  WarriorStatus status;

  // Battle and training, after both fighters loaded: plays from own, lending reaction rows to
  // and borrowing them from the opponent's rival (none: it borrows nothing).
  void Bind(const FighterContent& own, const FighterContent* opponent);
  // Form changes: the files of the current form, skipping those equal to the base form's.
  bool Load_Form();
  // Form changes: the files of the current form, all of them.
  bool Reload_Form();
  // Form changes: the base form's files, whatever the form.
  bool Load_Base_Form();
  // The form changes of the input step and the computer: one form up, or one down to the base
  // form's files; the opponent lends its reaction rows again and takes the fighter's anew.
  void Raise_Form(WarriorStatus& opponent);
  void Drop_Form(WarriorStatus& opponent);
  // A listed move (special, big ki attack, Meteo combo) starting where the fighter is: the
  // base row on the ground, base row and air overlay with the flight stopped in flight, an
  // overlay that carries the fighter in a jump.
  void Start_Listed_Move(int32_t animation, Footing footing);
  // Battle and training, after both fighters loaded: the reset values of a side (0 left).
  void Reset(int32_t side, const WarriorStatus& opponent);
  // Reset and form changes: takes the opponent's reaction rows and frames.
  void Import_Reactions(const WarriorStatus& opponent);

  // Lends the defined reaction rows and the reaction frames that have a sprite of the animation
  // file in play.
  void Export_Reactions();
  // Every loader: stops all shots and ends the after-image.
  void Stop_Shots_And_Shadow();
  // Form loaders: the sound list of form f ("undefined" empties the list) and its sound bank;
  // false after logging failure when the list could not be read.
  bool Swap_Sounds(int32_t f, const char* failure);

  // What steers a fighter no player drives, once a tick in place of the input step (the
  // battle passes the computer opponent's).
  using Controller = void (*)(Warrior& w, int32_t enabled, WarriorStatus& opponent, Random& random);
  // One tick of the fighter, a human one steered by input, any other by computer (none: it
  // stands still), drawing its random numbers from random (the battle's own; the program's
  // when none is given).
  void Update(int32_t enabled, int32_t human, WarriorStatus& opponent,
              const SideInput& input = IdleInput(), Controller computer = nullptr,
              Random& random = gameRandom);
  void Advance_Animation(WarriorStatus& opponent, Random& random);
  void Move(WarriorStatus& opponent);
  void Keep_Apart(const WarriorStatus& opponent);

  // The input step of a human fighter and its parts.
  void Process_Input(WarriorStatus& opponent, const SideInput& input);
  void Take_Input(const SideInput& input);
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

  // What the tick puts on show, and sound cues.
  void Update_Mirror();
  void Place_Frame();
  void Drawing_Handler();
  void Cast_Shadow(int32_t duration);
  void Draw_Shadow();
  void Play_Cue(Random& random);

  // Combat.
  void Apply_Hit(WarriorStatus& opponent);
  void Check_KO();
  void Meteo_Stance_Bonus();

  // The shots, once per frame after both fighters' updates.
  void UpdateShots(WarriorStatus& opponent);

  // The content in play.
  const SpriteSheet& Sheet() const { return content->forms[sheet_form].sheet; }
  const AttackTable& Attacks() const { return content->forms[attacks_form].attacks; }
  const SoundList& Sounds() const { return content->forms[sounds_form].sound_list; }
  // The buffer of a sound number of the bank in play; none outside it.
  platform::SoundBuffer* Sound_Buffer(int32_t number) const;
  // The surface of an image of a form; none when the form, the number or the surface is missing.
  platform::Surface* Image_Surface(int32_t f, int32_t image) const;
  // A row by number; a number outside the table gives an empty row (not defined, next 1).
  const AnimationRow& Row(int32_t anim) const;
  // A frame by number (reaction frames are the opponent's); none outside the table.
  const FrameRecord* Frame_Number(int32_t frame) const;
  // The frame at a position of a row. A row, position or frame number outside its table is
  // reported once per battle ("... names no frame.") and gives the stance's first frame, or a
  // blank frame (no sprite, no event) when that is missing too.
  const FrameRecord& Frame_At(int32_t anim, int32_t pos);
  // The frame shown this tick.
  const FrameRecord& Shown_Frame() { return Frame_At(shown_anim, shown_pos); }
  // The surface of an image of the form in play; none when it is missing.
  platform::Surface* Form_Surface(int32_t image) const { return Image_Surface(form, image); }
  // The sprite a frame names and its image, when both exist and the image loaded; else null.
  const SpriteEntry* Drawable_Sprite(const FrameRecord& frame) const;
  // Update, for a frame it cannot draw: a sprite showing a picture that did not load is
  // reported once per battle, so the content's author learns which file it was.
  void Report_Unloaded_Picture(const FrameRecord& frame);
};

static_assert(std::is_trivially_copyable_v<Warrior>, "a snapshot of a fighter is a copy");

// One thing a fighter's tick asks of the sound device, played after the step.
enum class SoundEventKind : int8_t {
  ReleaseBank,  // a form change let go of a bank: its sounds stop (number: the bank's form)
  Stop,         // a sound stops (number: the sound)
  Start,        // a sound starts from its beginning (number: the sound)
};
struct SoundEvent {
  int8_t side;  // 0 or 1
  SoundEventKind kind;
  int8_t number;
};
constexpr int kMaxSoundEventsPerFighter = kSoundBuffers + 2;

// The battle's step, after both fighters' ticks: the sound events of one fighter's tick, in the
// order they are to be played, written to out (at most room); gives how many.
int32_t Sound_Events(const Warrior& w, int8_t side, SoundEvent* out, int32_t room);
// The sound player: one event on the fighter's buffers (nothing without a sound device).
void Play_Sound_Event(const Warrior& w, const SoundEvent& e);

// The battle's drawing, after the step, for each fighter in update order: its after-image and
// itself as its last tick showed them; false after logging when the fighter's blit failed (a
// failed after-image is simply not seen).
bool Draw_Warrior(const Warrior& w);
// The battle's drawing, after both fighters: the shots a fighter's last shot update showed;
// false after logging when a blit failed.
bool Draw_Shots(const Warrior& w);
static_assert(std::is_trivially_copyable_v<WarriorStatus>);

// Hits: true unless one rectangle lies wholly beside the other; shared edges touch.
bool Rects_Touch(const platform::Rect& a, const platform::Rect& b);
// The reaction row a hit's letter picks: 'B'..'Z' rows 201..225, anything else 200.
int32_t Reaction_Anim(char letter);
