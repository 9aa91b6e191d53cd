// Forms lists: the sprite sheet, animation, attack and sound files of each form above the base.
#pragma once

#include <cstdint>

#include "content/roster.h"

constexpr int32_t kMaxFormsListed = 2;  // a fighter has surfaces for two forms above its base

struct FormFiles {
  char sheet[kTextField];
  char animation[kTextField];
  char attacks[kTextField];
  char sounds[kTextField];  // "undefined": the form has no sounds
};

struct FormsList {
  int32_t count;                          // forms above the base form, as the file says
  FormFiles forms[kMaxFormsListed + 1];  // forms[f] for form f; forms[0] is unused
};

enum class FormsListRead { Read, Missing, Damaged };

// Form loaders: reads the count and the lines of forms 1 to upTo (at most two). Missing when
// the file cannot be opened (nothing logged); Damaged, with one logged line, when a line ends
// early or breaks a rule. A count above two is logged and cut to two.
FormsListRead ReadFormsList(const char* path, int32_t upTo, FormsList& list);
