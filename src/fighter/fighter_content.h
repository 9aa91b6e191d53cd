// What a fighter loads before a fight: every form's sheet, rows and frames, attacks and sounds,
// the surfaces of every form, and what reading each form's files reported. Made at battle start
// and only read during the fight: a form change picks a loaded form by its number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_list.h"
#include "content/animation.h"
#include "content/attacks.h"
#include "content/forms_list.h"
#include "content/roster.h"
#include "content/sprite_sheet.h"
#include "platform/sound_buffer.h"
#include "platform/surface.h"

constexpr int kFormRows = 3;              // forms 0, 1 and 2 have surfaces
constexpr int kMaxForms = kFormRows - 1;  // forms above the base form
constexpr int kSurfacesPerForm = 200;
constexpr int kSoundBuffers = 20;

// One read of a form's file, done at battle start: whether it read, and the lines it would
// have logged, logged when the form is entered (at the moment reading it used to happen).
struct FormFileRead {
  bool ok = false;
  std::vector<std::string> lines;
};

// One form's files as read ahead of the fight.
struct LoadedForm {
  FormFiles files;          // the paths the forms list gives (the identity file's for form 0)
  FormsListRead list_read;  // reading the forms list up to this form's line
  std::vector<std::string> list_lines;
  FormFileRead sheet_read, animation_read, attacks_read, sounds_read;
  std::vector<std::string> bank_lines;  // sounds of the list that did not load
  bool sounds_undefined;                // "undefined": the form empties the list
  bool sheet_ready;                     // get_form_images read the sheet already

  SpriteSheet sheet;
  AnimationRow animations[kMaxAnimations];
  FrameRecord frames[kMaxFrames];
  AttackTable attacks;
  SoundList sound_list;
  platform::SoundBuffer* sound_buffers[kSoundBuffers];
  // How many frames each sound of the list lasts (0: none, or it does not read), from its wave
  // file whether or not there is a sound device, so a fight times its sounds the same either way.
  int32_t sound_frames[kSoundBuffers];
};

struct FighterContent {
  IdRecord id;
  int32_t race;
  int32_t always_fly;
  int32_t meteo_rule;
  int32_t has_forms;
  int32_t form_count;
  platform::Surface* image_surfaces[kFormRows][kSurfacesPerForm];
  int32_t image_count[kFormRows];
  LoadedForm forms[kFormRows];

  // Battle and training, before a fight: loads a character in its fixed order, then reads every
  // form's files ahead (what they would report is kept for the moment the form is entered).
  bool get_data(const char* idPath);
  // Battle and training, after both loads: the surfaces of the base form. Always true.
  bool get_images();
  // get_data, for a character with forms: the surfaces of forms 1 and up.
  bool get_form_images();
  // Battle and training end: gives up the surfaces of every form.
  void free_images();
  // Battle start: one sound buffer per name of the base form's sound list (failures logged),
  // and those of the other forms (failures kept for when the form is entered).
  void Load_Sound_Bank();
  // Battle end: gives up every sound buffer of every form.
  void Free_Sound_Bank();
  // get_data, after the base form and the VTL file: every form's files, read over the base
  // form's (a file keeps what it does not define from the one read before it).
  void readForms();
};

// get_data: reads a VTL file into always_fly, meteo_rule, has_forms and id.forms.
bool Get_VTL(FighterContent& content, const char* path);

// The frames a wave lasts as the fight times it (14 ms each, rounded up); 0 when it does not
// read.
int32_t soundFrames(const char* path);
