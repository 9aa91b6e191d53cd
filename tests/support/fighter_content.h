// Fighters built in memory for tests: each warrior plays from a content of its own, which the
// test writes rows, frames, sheets, attacks and sounds into.
#pragma once

#include <cstring>
#include <map>
#include <memory>

#include "fighter/warrior.h"

namespace testenv {

// The content kept for a warrior (by its address), made on first use.
inline FighterContent& contentFor(const Warrior& w) {
  static std::map<const Warrior*, std::unique_ptr<FighterContent>> pool;
  std::unique_ptr<FighterContent>& c = pool[&w];
  if (!c) c = std::make_unique<FighterContent>();
  return *c;
}

// Empties a content of everything a load would give (surfaces and buffers are let go of by
// whoever made them).
inline void clearContent(FighterContent& c) {
  c.id = {};
  c.race = c.always_fly = c.meteo_rule = c.has_forms = c.form_count = 0;
  std::memset(static_cast<void*>(c.image_surfaces), 0, sizeof c.image_surfaces);
  std::memset(c.image_count, 0, sizeof c.image_count);
  for (LoadedForm& f : c.forms) {
    f.files = {};
    // As for a character without a forms list: only the base form can be entered.
    f.list_read = &f == &c.forms[0] ? FormsListRead::Read : FormsListRead::Missing;
    f.list_lines.clear();
    f.sheet_read = f.animation_read = f.attacks_read = f.sounds_read = {true, {}};
    f.bank_lines.clear();
    f.sounds_undefined = false;
    std::memset(static_cast<void*>(&f.sheet), 0, sizeof f.sheet);
    std::memset(static_cast<void*>(f.animations), 0, sizeof f.animations);
    std::memset(static_cast<void*>(f.frames), 0, sizeof f.frames);
    std::memset(static_cast<void*>(&f.attacks), 0, sizeof f.attacks);
    std::memset(static_cast<void*>(&f.sound_list), 0, sizeof f.sound_list);
    std::memset(static_cast<void*>(f.sound_buffers), 0, sizeof f.sound_buffers);
  }
}

// The content a warrior is bound to, for the test to write into.
inline FighterContent& contentOf(const Warrior& w) {
  return const_cast<FighterContent&>(*w.content);
}
// The form of that content whose rows and frames are in play.
inline LoadedForm& formOf(const Warrior& w) {
  return contentOf(w).forms[w.animation_form];
}

// A zero-filled warrior bound to an empty content of its own; no opponent lends it rows.
inline void bindEmpty(Warrior& w) {
  std::memset(static_cast<void*>(&w), 0, sizeof w);
  FighterContent& c = contentFor(w);
  clearContent(c);
  w.content = &c;
}

// Lets two warriors lend each other their reaction rows and frames.
inline void makeRivals(Warrior& a, Warrior& b) {
  a.rival = b.content;
  b.rival = a.content;
}

}  // namespace testenv
