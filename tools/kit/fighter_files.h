// Writing one fighter: pictures of every form, sheets, animation, attack, VTL, forms list,
// sound list with its waves, portrait; and the select-box picture it gives back.
#pragma once

#include <string>

#include "fighter_def.h"
#include "output.h"

namespace kit {

struct WrittenFighter {
  std::string idPath;  // game path of the identity file
  Image icon;          // picture for the select box
};

WrittenFighter writeFighter(Output& out, const FighterDef& def);

}  // namespace kit
