// Form changes: switching the sheet, animations, attacks and sounds in play to those of another
// loaded form, with the reports their files gave when they were read.
#include <cstring>

#include "fighter/warrior.h"
#include "shell/error_log.h"

namespace {

bool same(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

bool fail(const char* message) {
  LogError(message);
  return false;
}

// Enters one file of a form: what reading it reported, then whether it read.
bool entered(const FormFileRead& read) {
  LogLines(read.lines);
  return read.ok;
}

}  // namespace

bool Warrior::Load_Form() {
  const LoadedForm& next = content->forms[form];
  LogLines(next.list_lines);
  if (next.list_read != FormsListRead::Read) return false;
  const FormFiles& files = next.files;
  const IdRecord& id = content->id;
  Stop_Shots_And_Shadow();
  if (!same(files.sheet, id.dat)) {
    if (!entered(next.sheet_read)) return fail("Warrior Get_Dat Failed!");
    sheet_form = form;
  }
  if (!same(files.animation, id.ani)) {
    if (!entered(next.animation_read)) return fail("Warrior Get_Mov Failed!");
    animation_form = form;
    Export_Reactions();
  }
  if (!same(files.attacks, id.atk)) {
    if (!entered(next.attacks_read)) return fail("Warrior Get_Mov Failed!");
    attacks_form = form;
  }
  if (!same(files.sounds, id.sfx)) return Swap_Sounds(form, "Warrior Get_SFX Failed!");
  return true;
}

bool Warrior::Reload_Form() {
  Stop_Shots_And_Shadow();
  if (form == 0) return Load_Base_Form();
  const LoadedForm& next = content->forms[form];
  LogLines(next.list_lines);
  if (next.list_read == FormsListRead::Missing) return fail("Coulnd't open forms.");
  if (next.list_read != FormsListRead::Read) return false;
  if (!entered(next.sheet_read)) return fail("Warrior Get_Dat Failed!");
  sheet_form = form;
  if (!entered(next.animation_read)) return fail("Warrior Get_Mov Failed!");
  animation_form = form;
  Export_Reactions();
  if (!entered(next.attacks_read)) return fail("Warrior Get_Key Failed!");
  attacks_form = form;
  return Swap_Sounds(form, "Warrior Get_SFX Failed!");
}

bool Warrior::Load_Base_Form() {
  Stop_Shots_And_Shadow();
  sheet_form = animation_form = attacks_form = 0;
  Export_Reactions();
  return Swap_Sounds(0, "Warrior Get_sfx failed!");
}

void Warrior::Raise_Form(WarriorStatus& opponent) {
  ++form;
  Load_Form();
  Import_Reactions(opponent);
  opponent.refresh_imports = 1;
}

void Warrior::Drop_Form(WarriorStatus& opponent) {
  --form;
  Load_Base_Form();
  Import_Reactions(opponent);
  opponent.refresh_imports = 1;
}

void Warrior::Start_Listed_Move(int32_t animation, Footing footing) {
  switch (footing) {
    case Footing::Ground:
      status.anim = animation;
      status.anim_pos = -1;
      break;
    case Footing::Flight:
      status.anim = air_anim = animation;
      status.anim_pos = air_pos = -1;
      vx = vy = 0;
      break;
    case Footing::Jump:
      air_anim = animation;
      air_pos = -1;
      air_move = 1;
      air_action = 1;
      break;
    case Footing::Other:
      break;
  }
}

bool Warrior::Swap_Sounds(int32_t f, const char* failure) {
  const LoadedForm& next = content->forms[f];
  // "undefined" empties the list but leaves the old buffers until the next bank change.
  if (next.sounds_undefined) {
    sounds_form = f;
    return true;
  }
  if (!entered(next.sounds_read)) return fail(failure);
  // A new bank lets go of the old one, and its sounds stop.
  bank_released = bank_form;
  sounds_form = bank_form = f;
  for (int32_t& left : sound_left) left = 0;
  LogLines(next.bank_lines);
  return true;
}
