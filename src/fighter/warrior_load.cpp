// Loading a fighter: its files in a fixed order, the VTL file, and the surfaces of every form.
#include <cstring>

#include "audio/sound_list.h"
#include "content/forms_list.h"
#include "content/image_cache.h"
#include "fighter/warrior.h"
#include "graphics/display.h"
#include "shell/error_log.h"
#include "shell/token_reader.h"

namespace {

bool isUndefined(const char* path) { return std::strcmp(path, "undefined") == 0; }

// The surfaces made for one form: its images in order, keyed with the sheet's colour. The row
// has room for kSurfacesPerForm images; a sheet with more is logged once and cut there.
bool roomInRow(int32_t image, const char* sheetPath) {
  if (image < kSurfacesPerForm) return true;
  LogFileProblem(sheetPath, "has more images than the 200 a form can show");
  return false;
}

}  // namespace

// Get_Id comes first because the other paths are read out of id, and Get_VTL must run before the
// forms are looked at, since it sets has_forms and id.forms. The first failed read ends the load
// with what was already read left in place. The surfaces of the base form are not made here but in
// get_images.
bool Warrior::get_data(const char* idPath) {
  for (int32_t& count : image_count) count = 0;
  if (!Get_Id(id, idPath)) {
    LogError("Warrior Get_Id Failed!");
    return false;
  }
  if (!Get_Dat(sheet, id.dat)) {
    LogError("Warrior Get_Dat Failed!");
    return false;
  }
  if (!Get_Ani(animations, frames, id.ani)) {
    LogError("Warrior::Get_Ani Failed!");
    LogError(id.ani);
    return false;
  }
  Export_Reactions();
  if (!Get_Atk(attacks, id.atk)) {
    LogError("Warrior::Get_Atk Failed!");
    LogError(id.atk);
    return false;
  }
  if (!Get_VTL(*this, id.vtl)) {
    LogError("Get VTL failed.");
    LogError(id.vtl);
    return false;
  }
  // The result is not passed on: a form picture that fails to load is logged, and the fighter
  // still loads.
  if (has_forms) {
    get_form_images();
  } else {
    // With no forms, the form < form_count tests in Process_Input and Match_Meteos refuse every
    // raise.
    form_count = 0;
  }
  if (isUndefined(id.sfx)) {
    ClearSoundList(sound_list);
  } else if (!Get_SFX(sound_list, id.sfx)) {
    LogError("Warrior::Get_SFX failed:");
    return false;
  }
  std::memcpy(status.name, id.name, sizeof status.name);
  // Any other race number leaves race as it was.
  if (id.race == 0) race = 0;
  if (id.race == 1) race = 1;
  return true;
}

// Fills row 0, the base form. Entries not marked loaded are passed over, and the first picture
// that yields no surface ends the loop, yet the result is still true.
bool Warrior::get_images() {
  const uint32_t key = SheetKeyColour(sheet.colour_key);
  for (int32_t i = 0; i <= sheet.last_image; ++i) {
    ImageEntry& image = sheet.images[i];
    if (image.loaded == 0) continue;
    if (!roomInRow(i, id.dat)) break;
    platform::Surface* surface = LoadImageSurface(image.file);
    image_surfaces[0][i] = surface;
    if (surface == nullptr) {
      image.loaded = 0;
      break;
    }
    image.loaded = 1;
    // Holds the last index, not a number of images, so free_images loops up to and including it.
    // In a row of 200, a last_image of 250 is stored as 199.
    image_count[0] = sheet.last_image < kSurfacesPerForm ? sheet.last_image : kSurfacesPerForm - 1;
    DDKeyColor(surface, key);
  }
  blt_fx.size = 100;
  return true;
}

// Fills rows 1 to form_count from the sheets in the forms list. Unlike get_images, it gives up at
// the first missing picture; the surfaces made so far stay in the table for free_images to
// release.
bool Warrior::get_form_images() {
  static FormsList list;
  static SpriteSheet formSheet;
  FormsListRead read = ReadFormsList(id.forms, kMaxFormsListed, list);
  if (read != FormsListRead::Read) {
    form_count = 0;
    return false;
  }
  form_count = list.count > 0 ? list.count : 0;
  if (form_count == 0) return false;
  for (int32_t f = 1; f <= form_count; ++f) {
    const char* sheetPath = list.forms[f].sheet;
    if (!Get_Dat(formSheet, sheetPath)) {
      LogError("Warrior Get_Dat Failed!");
      LogError(sheetPath);
      return false;
    }
    const uint32_t key = SheetKeyColour(formSheet.colour_key);
    for (int32_t j = 0; j <= formSheet.last_image; ++j) {
      if (!roomInRow(j, sheetPath)) return false;
      platform::Surface* surface = LoadImageSurface(formSheet.images[j].file);
      image_surfaces[f][j] = surface;
      if (surface == nullptr) {
        LogError("Warrior DDLoadBitmap Loop Failed!");
        LogError(formSheet.images[j].file);
        return false;
      }
      // Stored uncut, so free_images has to limit it to the row. Setting it at the first surface
      // means a load that breaks off later is still released in full.
      image_count[f] = formSheet.last_image;
      DDKeyColor(surface, key);
    }
  }
  blt_fx.size = 100;
  return true;
}

// Each slot is cleared once released, so a second call finds nothing to release.
void Warrior::free_images() {
  int32_t forms = form_count < kMaxForms ? form_count : kMaxForms;
  for (int32_t f = 0; f <= forms; ++f) {
    int32_t last = image_count[f] < kSurfacesPerForm ? image_count[f] : kSurfacesPerForm - 1;
    for (int32_t j = 0; j <= last; ++j) {
      if (image_surfaces[f][j] != nullptr) {
        image_surfaces[f][j]->Release();
        image_surfaces[f][j] = nullptr;
      }
    }
  }
}

// Reads keywords until "=end="; a file that runs out before it fails. The three settings are reset
// first, so a keyword that is absent means off or 0.
bool Get_VTL(Warrior& warrior, const char* path) {
  TokenReader in(path);
  if (!in.isOpen()) return false;
  warrior.always_fly = 0;
  warrior.status.meteo_rule = 0;
  warrior.has_forms = 0;
  char token[kTextField];
  for (;;) {
    ReadResult r = in.token(token, sizeof token);
    if (r == ReadResult::TooLong) continue;  // an unknown long token is skipped like any other
    if (r != ReadResult::Ok) {
      LogFileProblem(path, describeReadResult(r));
      return false;
    }
    if (std::strcmp(token, "=end=") == 0) return true;
    if (std::strcmp(token, "!alwaysfly") == 0) {
      warrior.always_fly = 1;
    } else if (std::strcmp(token, "!forms") == 0) {
      // Read into a local buffer first, so a failed read leaves id.forms untouched. A path too
      // long for it fails the file, whereas an overlong keyword is skipped.
      char forms[kTextField];
      r = in.token(forms, sizeof forms);
      if (r != ReadResult::Ok) {
        LogFileProblem(path, describeReadResult(r));
        return false;
      }
      std::memcpy(warrior.id.forms, forms, sizeof forms);
      warrior.has_forms = 1;
    } else if (std::strcmp(token, "!meteo") == 0) {
      // hitBody goes by this number: under 1 or 3 a shot that lands adds 5 to the fighter's meteo,
      // under 5 a guarded one does.
      r = in.integer(warrior.status.meteo_rule);
      if (r != ReadResult::Ok) {
        LogFileProblem(path, describeReadResult(r));
        return false;
      }
    }
  }
}
