// The Warrior's reset and its reaction rows and frames.
#include "fighter/warrior.h"

#include <cstring>
#include <string>

#include "shell/error_log.h"

// Expects Bind to have run on both fighters: it leaves content, rival and the per-file form
// numbers alone, and borrows reaction rows from the opponent's finished export tables.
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
  status.anim = kRowEntrance;
  status.anim_pos = 0;
  shown_anim = shown_pos = 0;
  air_anim = kRowStance;
  air_pos = 1;
  // The side doubles as the facing: side 1 starts at x 220 looking left, side 0 at x 100 looking
  // right.
  status.facing_left = side;
  status.state = kStateStanding;
  status.attack_kind = 1;
  status.ki = 0;
  status.hit_landed = 0;
  status.charging = status.charge_pending = 0;
  status.refresh_imports = 0;
  status.falling = 0;
  status.timed_form = 0;

  status.x = side == 1 ? 220 : 100;

  status.y = 180;
  status.life = 300;
  status.meteo = 0;
  status.alive = 1;
  ground_y = 180;
  fall_speed = 1.0f;

  for (Shot& shot : status.shots) {
    shot.active = 0;
    // 0 is a valid image number, so "nothing shown" has to be -1.
    shot.shown_image = -1;
    shot.blt_fx.size = 100;
  }
  shown_image = shadow_shown_image = -1;
  shadow_cast = 0;

  Import_Reactions(opponent);

  status.guarding = 0;
  kishot_burst = kishot_burst_timer = 0;
  ki_regenerated = 0;
  status.freeze_opponent = 0;
  ai_move_timer = ai_attack_timer = ai_special_timer = ai_bka_timer = ai_meteo_timer =
      ai_charge_timer = 0;
  half_speed_phase = 1;
  // Rearms the single report Frame_At makes per battle.
  content_fault_logged = 0;
  for (int32_t& left : sound_left) left = 0;
  bank_released = cue_started = -1;
  cues_stopped = 0;
}

// Keeps pointers to both contents, so they must outlive the fight. The form numbers are zeroed and
// the tables cleared before Export_Reactions, which reads the form in animation_form and writes
// only the entries that form defines.
void Warrior::Bind(const FighterContent& own, const FighterContent* opponent) {
  content = &own;
  rival = opponent;
  race = own.race;
  form_count = own.form_count;
  always_fly = own.always_fly;
  has_forms = own.has_forms;
  status.meteo_rule = own.meteo_rule;
  std::memcpy(status.name, own.id.name, sizeof status.name);
  form = sheet_form = animation_form = attacks_form = sounds_form = bank_form = 0;
  // Filling bytes with -1 gives -1 entries only because the tables hold one-byte numbers.
  std::memset(status.exported_rows, -1, sizeof status.exported_rows);
  std::memset(status.exported_frames, -1, sizeof status.exported_frames);
  std::memset(imported_rows, -1, sizeof imported_rows);
  std::memset(imported_frames, -1, sizeof imported_frames);
  Export_Reactions();
  blt_fx.size = 100;
}

// Copies form numbers, not rows: a later export by the opponent goes unnoticed until this runs
// again.
void Warrior::Import_Reactions(const WarriorStatus& opponent) {
  std::memcpy(imported_rows, opponent.exported_rows, sizeof imported_rows);
  std::memcpy(imported_frames, opponent.exported_frames, sizeof imported_frames);
}

// Entries the form in play does not define keep their earlier number. If form 0 gave row 205 and
// the table of form 1 leaves it undefined, exported_rows[5] stays 0.
void Warrior::Export_Reactions() {
  const LoadedForm& played = content->forms[animation_form];
  for (int i = 0; i < kReactionRows; ++i)
    if (played.animations[kFirstReactionRow + i].defined)
      status.exported_rows[i] = int8_t(animation_form);
  for (int i = 0; i < kReactionFrames; ++i)
    if (played.frames[kFirstReactionFrame + i].sprite != -1)
      status.exported_frames[i] = int8_t(animation_form);
}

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
// Row returns references, so its fallback rows must live as long as the program.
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

// What a reaction row or frame the opponent does not lend reads as.
const AnimationRow kNoRow = {};
// Frame_Number returns its address rather than null, so a frame the opponent does not lend is not
// reported as a content fault.
const FrameRecord kNoFrame = {};

bool inTable(int32_t n, int32_t size) { return n >= 0 && n < size; }

}  // namespace

// Rows 200 to 225 come from the rival even when the fighter's own files define them; its own are
// only lent. For row 205 with imported_rows[5] at 1, the result is row 205 of the rival's form 1.
const AnimationRow& Warrior::Row(int32_t anim) const {
  if (!inTable(anim, kMaxAnimations)) return kEmptyRow;
  const int32_t reaction = anim - kFirstReactionRow;
  if (inTable(reaction, kReactionRows)) {
    const int32_t f = imported_rows[reaction];
    return f >= 0 && rival != nullptr ? rival->forms[f].animations[anim] : kNoRow;
  }
  return content->forms[animation_form].animations[anim];
}

// Null means only that the number is outside the table; a reaction frame that is not lent gives
// kNoFrame instead.
const FrameRecord* Warrior::Frame_Number(int32_t frame) const {
  if (!inTable(frame, kMaxFrames)) return nullptr;
  const int32_t reaction = frame - kFirstReactionFrame;
  if (inTable(reaction, kReactionFrames)) {
    const int32_t f = imported_frames[reaction];
    return f >= 0 && rival != nullptr ? &rival->forms[f].frames[frame] : &kNoFrame;
  }
  return &content->forms[animation_form].frames[frame];
}

const FrameRecord& Warrior::Frame_At(int32_t anim, int32_t pos) {
  // A row chosen on a tick whose advance is held back is still at -1: it shows its start.
  if (pos == -1) pos = 0;
  if (inTable(anim, kMaxAnimations) && inTable(pos, kRowValues)) {
    if (const FrameRecord* f = Frame_Number(Row(anim).steps[pos])) return *f;
  }
  // The flag limits the log to one line, since a bad row could otherwise log at every lookup.
  if (!content_fault_logged) {
    content_fault_logged = 1;
    std::string line = std::string(status.name) + ": animation " + std::to_string(anim) +
                       " position " + std::to_string(pos) + " names no frame.";
    LogError(line.c_str());
  }
  // The stance can name a missing frame too, hence the second fallback; the caller always gets a
  // usable reference.
  const FrameRecord* stance = Frame_Number(Row(kRowStance).steps[0]);
  return stance != nullptr ? *stance : kBlankFrame;
}

platform::SoundBuffer* Warrior::Sound_Buffer(int32_t number) const {
  return inTable(number, kSoundBuffers) ? content->forms[bank_form].sound_buffers[number] : nullptr;
}

platform::Surface* Warrior::Image_Surface(int32_t f, int32_t image) const {
  if (!inTable(f, kFormRows) || !inTable(image, kSurfacesPerForm)) return nullptr;
  return content->image_surfaces[f][image];
}

// Each index is checked before it is used, so a sprite of -1 stops at the first test. The result
// points into the sheet in play.
const SpriteEntry* Warrior::Drawable_Sprite(const FrameRecord& frame) const {
  if (!inTable(frame.sprite, kMaxSprites)) return nullptr;
  const SpriteSheet& sheet = Sheet();
  const SpriteEntry& s = sheet.sprites[frame.sprite];
  if (!inTable(s.image, kMaxImages) || !sheet.images[s.image].loaded) return nullptr;
  return &s;
}

// With a.right at 50, a b.left of 50 touches and 51 does not.
bool Rects_Touch(const platform::Rect& a, const platform::Rect& b) {
  return !(b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top);
}

int32_t Reaction_Anim(char letter) {
  // 'C' gives 200 + 2 = 202. Any letter lands within 200 to 225, the rows that Row takes from the
  // rival.
  return letter >= 'B' && letter <= 'Z' ? kFirstReactionRow + (letter - 'A') : kFirstReactionRow;
}
