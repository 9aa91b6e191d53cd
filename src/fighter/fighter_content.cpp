// Loading a fighter: its files in a fixed order, the VTL file, every form's files read ahead, the
// surfaces of every form, and the sound banks.
#include "fighter/fighter_content.h"

#include <cstring>
#include <string>

#include "audio/sound.h"
#include "audio/wave_file.h"
#include "content/image_cache.h"
#include "graphics/display.h"
#include "shell/content_failure.h"
#include "shell/error_log.h"
#include "shell/frame_pacing.h"
#include "shell/token_reader.h"

namespace {

// Loads what a fighter needs before a fight. get_data reads the identity file, the base form's
// files and the VTL file, stopping at the first failure; on the way get_form_images makes the
// higher forms' surfaces, and at the end readForms reads each form's files over a copy of the
// base's. get_images and Load_Sound_Bank must follow it, as they work from the sheets and sound
// lists it leaves in forms. Trouble in a higher form does not fail the load: readForms keeps the
// outcome and the log lines with that form.
bool isUndefined(const char* path) {
  return std::strcmp(path, "undefined") == 0;
}

// The surfaces made for one form: its images in order, keyed with the sheet's colour. The row
// has room for kSurfacesPerForm images; a sheet with more is logged once and cut there.
bool roomInRow(int32_t image, const char* sheetPath) {
  // The line is logged once only because both callers leave their loops at the first false.
  if (image < kSurfacesPerForm) return true;
  LogFileProblem(sheetPath, "has more images than the 200 a form can show");
  return false;
}

void copyPath(char (&to)[kTextField], const char* from) {
  // Copies kTextField bytes however short the text is, so from must point at a whole field of that
  // size, not at a string literal.
  std::memcpy(to, from, kTextField);
}

// Reads one file of a form, keeping what it reports for the moment the form is entered.
template <typename Read>
void readAhead(FormFileRead& read, Read&& reader) {
  read.lines.clear();
  LogCapture capture(read.lines);
  read.ok = reader();
}

}  // namespace

int32_t soundFrames(const char* path) {
  WaveData wave;
  // The zero check guards the division below; an unreadable file also counts as 0 frames.
  if (readWaveFile(path, wave) != nullptr || wave.format.avgBytesPerSec == 0) return 0;
  const uint64_t ms = uint64_t(wave.pcm.size()) * 1000 / wave.format.avgBytesPerSec;
  // Rounds up, so a part of a frame counts as a whole one. For example, 22050 bytes at 44100 bytes
  // a second last 500 ms, and that is divided by kFrameMs with any remainder adding a frame.
  return int32_t((ms + kFrameMs - 1) / kFrameMs);
}

namespace {

// Loads the buffers of a sound list into form's bank (a sound that does not load logs two
// lines) and times every sound of it.
void loadBank(LoadedForm& form) {
  const SoundList& list = form.sound_list;
  // Every slot is cleared, not just those in the list, so no length from an earlier list survives
  // past the new count.
  for (int32_t& frames : form.sound_frames) frames = 0;
  if (list.count <= 0) return;
  int32_t count = list.count < kSoundBuffers ? list.count : kSoundBuffers;
  // Timed before the soundDisabled check, so the lengths are known even when no buffer is made.
  for (int32_t i = 0; i < count; ++i) form.sound_frames[i] = soundFrames(list.names[i]);
  if (soundDisabled) return;
  platform::SoundBuffer*(&bank)[kSoundBuffers] = form.sound_buffers;
  for (int32_t i = 0; i < count; ++i) {
    // The slot is overwritten without a Release, so Free_Sound_Bank must have run before a bank is
    // loaded again. A sound that fails leaves a null slot and the rest still load.
    bank[i] = DSLoadWave(list.names[i]);
    if (bank[i] == nullptr) {
      LogError("Failed to load sound.");
      LogError(list.names[i]);
    }
  }
}

}  // namespace

bool FighterContent::get_data(const char* idPath) {
  // free_images finds its surfaces through image_count and form_count, so an earlier fighter's
  // surfaces have to be released before these are cleared.
  for (int32_t& count : image_count) count = 0;
  for (LoadedForm& form : forms) form.sheet_ready = false;
  form_count = 0;
  LoadedForm& base = forms[0];
  if (!Get_Id(id, idPath)) {
    LogError("Warrior Get_Id Failed!");
    NoteLoaderFailure(idPath);
    return false;
  }
  if (!Get_Dat(base.sheet, id.dat)) {
    LogError("Warrior Get_Dat Failed!");
    LogError(id.dat);
    NoteLoaderFailure(id.dat);
    return false;
  }
  if (!Get_Ani(base.animations, base.frames, id.ani)) {
    LogError("Warrior::Get_Ani Failed!");
    LogError(id.ani);
    NoteLoaderFailure(id.ani);
    return false;
  }
  if (!Get_Atk(base.attacks, id.atk)) {
    LogError("Warrior::Get_Atk Failed!");
    LogError(id.atk);
    NoteLoaderFailure(id.atk);
    return false;
  }
  // Has to come before the forms are looked at: it sets has_forms and puts the forms list's path
  // in id.forms.
  if (!Get_VTL(*this, id.vtl)) {
    LogError("Get VTL failed.");
    LogError(id.vtl);
    NoteLoaderFailure(id.vtl);
    return false;
  }
  if (has_forms) {
    // The result is not needed: a form whose sheet failed here is left without sheet_ready, and
    // readForms then reads that sheet again and keeps the outcome.
    get_form_images();
  } else {
    form_count = 0;
  }
  base.sounds_undefined = isUndefined(id.sfx);
  if (base.sounds_undefined) {
    ClearSoundList(base.sound_list);
  } else if (!Get_SFX(base.sound_list, id.sfx)) {
    LogError("Warrior::Get_SFX failed:");
    LogError(id.sfx);
    NoteLoaderFailure(id.sfx);
    return false;
  }
  if (id.race == 0) race = 0;
  if (id.race == 1) race = 1;
  readForms();
  return true;
}

// The base form's files as read once more on a return to it, and each form's files as read
// over the base form's (a file keeps what it does not define from the one read before it).
void FighterContent::readForms() {
  LoadedForm& base = forms[0];
  copyPath(base.files.sheet, id.dat);
  copyPath(base.files.animation, id.ani);
  copyPath(base.files.attacks, id.atk);
  copyPath(base.files.sounds, id.sfx);
  base.list_read = FormsListRead::Read;
  base.list_lines.clear();
  // get_data gets here only after the base form's files were read, so they are recorded as good
  // with nothing to report.
  base.sheet_read = {true, {}};
  base.animation_read = {true, {}};
  base.attacks_read = {true, {}};
  base.sounds_read = {true, {}};

  const int32_t last = form_count < kMaxForms ? form_count : kMaxForms;
  for (int32_t f = 1; f <= last; ++f) {
    LoadedForm& form = forms[f];
    form.list_lines.clear();
    {
      LogCapture capture(form.list_lines);
      FormsList list{};
      // Read afresh for each form and only as far as line f, so a damaged line for form 2 does not
      // take form 1 with it.
      form.list_read = ReadFormsList(id.forms, f, list);
      // form_count came from an earlier read of the list. Should the file now list fewer forms,
      // the form is marked damaged instead of taking the empty record at f.
      if (form.list_read == FormsListRead::Read && f > list.count) {
        LogFileProblem(id.forms, ("has no line for form " + std::to_string(f)).c_str());
        form.list_read = FormsListRead::Damaged;
      }
      if (form.list_read == FormsListRead::Read) form.files = list.forms[f];
    }
    // The base form's data must be in place before the form's own files are read over it. A ready
    // sheet is left alone, since copying would overwrite what get_form_images read.
    if (!form.sheet_ready) form.sheet = base.sheet;
    std::memcpy(static_cast<void*>(form.animations), base.animations, sizeof form.animations);
    std::memcpy(static_cast<void*>(form.frames), base.frames, sizeof form.frames);
    form.attacks = base.attacks;
    form.sound_list = base.sound_list;
    // A form whose line could not be read stops here, holding the copies of the base form's data.
    if (form.list_read != FormsListRead::Read) continue;
    const FormFiles& files = form.files;
    if (form.sheet_ready)
      form.sheet_read = {true, {}};
    else
      readAhead(form.sheet_read, [&] { return Get_Dat(form.sheet, files.sheet); });
    readAhead(form.animation_read,
              [&] { return Get_Ani(form.animations, form.frames, files.animation); });
    readAhead(form.attacks_read, [&] { return Get_Atk(form.attacks, files.attacks); });
    form.sounds_undefined = isUndefined(files.sounds);
    if (form.sounds_undefined) {
      ClearSoundList(form.sound_list);
      form.sounds_read = {true, {}};
    } else {
      readAhead(form.sounds_read, [&] { return Get_SFX(form.sound_list, files.sounds); });
    }
  }
}

bool FighterContent::get_images() {
  SpriteSheet& sheet = forms[0].sheet;
  const uint32_t key = SheetKeyColour(sheet.colour_key);
  for (int32_t i = 0; i <= sheet.last_image; ++i) {
    ImageEntry& image = sheet.images[i];
    if (image.loaded == 0) continue;
    if (!roomInRow(i, id.dat)) break;
    // Takes the bitmap out of the image cache, so a second entry naming the same file has it
    // decoded again.
    platform::Surface* surface = LoadImageSurface(image.file);
    image_surfaces[0][i] = surface;
    if (surface == nullptr) {
      image.loaded = 0;
      break;
    }
    image.loaded = 1;
    // Holds the last index to release, not a count: 12 images give 11. It is held to the end of
    // the row and set after each surface, so a loop that stops early still leaves free_images a
    // range covering what was made.
    image_count[0] = sheet.last_image < kSurfacesPerForm ? sheet.last_image : kSurfacesPerForm - 1;
    DDKeyColor(surface, key);
  }
  return true;
}

bool FighterContent::get_form_images() {
  FormsList list = {};
  FormsListRead read = ReadFormsList(id.forms, kMaxFormsListed, list);
  if (read != FormsListRead::Read) {
    form_count = 0;
    return false;
  }
  // The loop below indexes list.forms and forms up to this number without a check of its own,
  // relying on ReadFormsList to cut the count to kMaxFormsListed.
  form_count = list.count > 0 ? list.count : 0;
  if (form_count == 0) return false;
  for (int32_t f = 1; f <= form_count; ++f) {
    const char* sheetPath = list.forms[f].sheet;
    // The form's sheet, read here once for its surfaces and for the fight.
    SpriteSheet& formSheet = forms[f].sheet;
    if (!Get_Dat(formSheet, sheetPath)) {
      LogError("Warrior Get_Dat Failed!");
      LogError(sheetPath);
      return false;
    }
    // Set before the surfaces are made: even if one of them fails, the sheet itself was read and
    // readForms need not read it again.
    forms[f].sheet_ready = true;
    const uint32_t key = SheetKeyColour(formSheet.colour_key);
    for (int32_t j = 0; j <= formSheet.last_image; ++j) {
      if (!roomInRow(j, sheetPath)) return false;
      platform::Surface* surface = LoadImageSurface(formSheet.images[j].file);
      image_surfaces[f][j] = surface;
      // Unlike get_images, which skips an image that did not load, this gives up on the remaining
      // images and forms. The surfaces already made stay in their slots for free_images.
      if (surface == nullptr) {
        LogError("Warrior DDLoadBitmap Loop Failed!");
        LogError(formSheet.images[j].file);
        return false;
      }
      image_count[f] = formSheet.last_image;
      DDKeyColor(surface, key);
    }
  }
  return true;
}

void FighterContent::free_images() {
  int32_t last = form_count < kMaxForms ? form_count : kMaxForms;
  for (int32_t f = 0; f <= last; ++f) {
    // image_count of a higher form is not cut when it is stored, so it is cut here: with rows of
    // 200, a last index of 249 becomes 199. Released slots are set to null, which makes a second
    // call harmless.
    int32_t end = image_count[f] < kSurfacesPerForm ? image_count[f] : kSurfacesPerForm - 1;
    for (int32_t j = 0; j <= end; ++j) {
      if (image_surfaces[f][j] != nullptr) {
        image_surfaces[f][j]->Release();
        image_surfaces[f][j] = nullptr;
      }
    }
  }
}

void FighterContent::Load_Sound_Bank() {
  // The base form's failures are reported now, and again each time the fight returns to it.
  forms[0].bank_lines.clear();
  {
    LogCapture capture(forms[0].bank_lines);
    loadBank(forms[0]);
  }
  // Must wait until the capture above has gone out of scope, or the lines would be going back into
  // the list they come from.
  LogLines(forms[0].bank_lines);
  const int32_t last = form_count < kMaxForms ? form_count : kMaxForms;
  for (int32_t f = 1; f <= last; ++f) {
    LoadedForm& form = forms[f];
    form.bank_lines.clear();
    // Only forms with a sound list of their own get a bank; without this check a failed form would
    // load buffers for whatever its list was left holding.
    if (form.list_read != FormsListRead::Read || form.sounds_undefined || !form.sounds_read.ok)
      continue;
    LogCapture capture(form.bank_lines);
    loadBank(form);
  }
}

void FighterContent::Free_Sound_Bank() {
  // Goes through every form, whatever form_count says, so it does not depend on the counts
  // get_data resets.
  for (LoadedForm& form : forms) {
    for (platform::SoundBuffer*& buffer : form.sound_buffers) {
      if (buffer != nullptr) {
        buffer->Release();
        buffer = nullptr;
      }
    }
  }
}

bool Get_VTL(FighterContent& content, const char* path) {
  TokenReader in(path);
  if (!in.isOpen()) return false;
  content.always_fly = 0;
  content.meteo_rule = 0;
  content.has_forms = 0;
  char token[kTextField];
  // Keys come in any order and unknown tokens are passed over. Only =end= gives true, so a file
  // that stops short of it fails at the next read.
  for (;;) {
    ReadResult r = in.token(token, sizeof token);
    if (r == ReadResult::TooLong) continue;  // an unknown long token is skipped like any other
    if (r != ReadResult::Ok) {
      LogFileProblem(path, describeReadResult(r));
      return false;
    }
    if (std::strcmp(token, "=end=") == 0) return true;
    if (std::strcmp(token, "!alwaysfly") == 0) {
      content.always_fly = 1;
    } else if (std::strcmp(token, "!forms") == 0) {
      // Read into a local, so a failed read leaves id.forms at the "undefined" Get_Id put there.
      char forms[kTextField];
      r = in.token(forms, sizeof forms);
      if (r != ReadResult::Ok) {
        LogFileProblem(path, describeReadResult(r));
        return false;
      }
      std::memcpy(content.id.forms, forms, sizeof forms);
      content.has_forms = 1;
    } else if (std::strcmp(token, "!meteo") == 0) {
      in.expect("!meteo");
      r = in.integer(content.meteo_rule);
      if (r != ReadResult::Ok) {
        LogFileProblem(path, describeReadResult(r));
        return false;
      }
    }
  }
}
