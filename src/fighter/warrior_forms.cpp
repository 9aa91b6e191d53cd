// Form changes: swapping a fighter's sheet, animations, attacks and sounds; its sound bank.
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "audio/sound_list.h"
#include "content/forms_list.h"
#include "fighter/warrior.h"
#include "shell/error_log.h"

namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool isUndefined(const char* path) { return same(path, "undefined"); }

bool fail(const char* message) {
  LogError(message);
  return false;
}

// The line of the current form, when the list has one; logs a list without it.
FormsListRead readFormLine(const char* path, int32_t form, FormsList& list) {
  FormsListRead read = ReadFormsList(path, form, list);
  if (read == FormsListRead::Read && (form < 1 || form > list.count)) {
    LogFileProblem(path, ("has no line for form " + std::to_string(form)).c_str());
    return FormsListRead::Damaged;
  }
  return read;
}

}  // namespace

bool Warrior::Load_Form() {
  static FormsList list;
  if (readFormLine(id.forms, form, list) != FormsListRead::Read) return false;
  const FormFiles& files = list.forms[form];
  Stop_Shots_And_Shadow();
  if (!same(files.sheet, id.dat) && !Get_Dat(sheet, files.sheet))
    return fail("Warrior Get_Dat Failed!");
  if (!same(files.animation, id.ani)) {
    if (!Get_Ani(animations, frames, files.animation)) return fail("Warrior Get_Mov Failed!");
    Export_Reactions();
  }
  if (!same(files.attacks, id.atk) && !Get_Atk(attacks, files.attacks))
    return fail("Warrior Get_Mov Failed!");
  if (!same(files.sounds, id.sfx)) return Swap_Sounds(files.sounds, "Warrior Get_SFX Failed!");
  return true;
}

bool Warrior::Reload_Form() {
  static FormsList list;
  Stop_Shots_And_Shadow();
  if (form == 0) return Load_Base_Form();
  FormsListRead read = readFormLine(id.forms, form, list);
  if (read == FormsListRead::Missing) return fail("Coulnd't open forms.");
  if (read != FormsListRead::Read) return false;
  const FormFiles& files = list.forms[form];
  if (!Get_Dat(sheet, files.sheet)) return fail("Warrior Get_Dat Failed!");
  if (!Get_Ani(animations, frames, files.animation)) return fail("Warrior Get_Mov Failed!");
  Export_Reactions();
  if (!Get_Atk(attacks, files.attacks)) return fail("Warrior Get_Key Failed!");
  return Swap_Sounds(files.sounds, "Warrior Get_SFX Failed!");
}

bool Warrior::Load_Base_Form() {
  Stop_Shots_And_Shadow();
  if (!Get_Dat(sheet, id.dat)) return fail("Warrior Get_Dat Failed!");
  if (!Get_Ani(animations, frames, id.ani)) return fail("Warrior Get_Mov Failed!");
  Export_Reactions();
  if (!Get_Atk(attacks, id.atk)) return fail("Warrior Get_Mov Failed!");
  return Swap_Sounds(id.sfx, "Warrior Get_sfx failed!");
}

bool Warrior::Swap_Sounds(const char* path, const char* failure) {
  // "undefined" empties the list but leaves the old buffers until the next bank change.
  if (isUndefined(path)) {
    ClearSoundList(sound_list);
    return true;
  }
  if (!Get_SFX(sound_list, path)) return fail(failure);
  Free_Sound_Bank();
  Load_Sound_Bank();
  return true;
}

void Warrior::Load_Sound_Bank() {
  if (soundDisabled || sound_list.count <= 0) return;
  int32_t count = sound_list.count < kSoundBuffers ? sound_list.count : kSoundBuffers;
  for (int32_t i = 0; i < count; ++i) {
    sound_buffers[i] = DSLoadWave(sound_list.names[i]);
    if (sound_buffers[i] == nullptr) {
      LogError("Failed to load sound.");
      LogError(sound_list.names[i]);
    }
  }
}

void Warrior::Free_Sound_Bank() {
  for (platform::SoundBuffer*& buffer : sound_buffers) {
    if (buffer != nullptr) {
      buffer->Release();
      buffer = nullptr;
    }
  }
}
