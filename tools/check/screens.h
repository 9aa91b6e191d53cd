// Checks of what the screens open: fonts, title and character select pictures and voices, the
// head-up display's bars, the effects and the menu music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"

namespace check {

// The checker: both fonts, with the texts each screen draws and the fighters' names.
void checkFonts(Context& ctx, const std::vector<std::string>& names);
// The checker: the title picture, the character select pictures and voices, the face bars and
// the title and select music.
void checkScreenPictures(Context& ctx);
// The name picture and voice character select has for the character in roster place index
// (none past the eighth).
void checkSelectSlot(Context& ctx, int32_t index, const std::string& name);
// The checker: "effects\effects.dat" and "effects\effects.mov" with the five sparks.
void checkEffects(Context& ctx);

}  // namespace check
