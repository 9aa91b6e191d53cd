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

// Where a fighter's files go: its folder and the name its files start with (chars/<name>/<name>
// for the kit's own), and the stage and music its identity file names (no music: none).
struct FighterPlace {
  std::string folder;
  std::string fileName;
  std::string stage;
  std::string music;
};

WrittenFighter writeFighter(Output& out, const FighterDef& def);
WrittenFighter writeFighter(Output& out, const FighterDef& def, const FighterPlace& place);

}  // namespace kit
