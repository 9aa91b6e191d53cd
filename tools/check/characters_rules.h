// What one character's files must agree on: reserved rows, the rows, frames, sprites and sounds
// they name, form changes, and the reaction sprites every opponent must have.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_list.h"
#include "content.h"
#include "content/attacks.h"

namespace check {

// The four files of one form as read by the game's readers.
struct FormContent {
  std::string sheetPath, aniPath, atkPath, sfxPath;
  SheetFile sheet;
  AnimationFile animations;
  AttackTable attacks;
  bool attacksRead = false;
  SoundList sounds;
  bool soundsRead = false;

  void set(const char* sheetFile, const char* aniFile, const char* atkFile, const char* sfxFile) {
    sheetPath = sheetFile;
    aniPath = aniFile;
    atkPath = atkFile;
    sfxPath = sfxFile;
  }
};

// A sheet as seen by the opponents' reaction frames: why each sprite number cannot be drawn.
struct SheetSprites {
  std::string path;
  std::vector<std::string> problems;  // by sprite number; empty when drawable
};

// The sprites the reaction rows of one animation file show on the opponent.
struct ReactionUse {
  std::string aniPath;
  std::vector<std::pair<int32_t, int32_t>> frameSprites;  // frame, sprite
};

struct Character {
  std::string idPath;
  int32_t formCount = 0;
  std::unique_ptr<FormContent> forms[3];
  // Kept after the forms are released, for the check across characters.
  std::vector<SheetSprites> sheets;
  std::vector<ReactionUse> reactions;

  FormContent& form(int32_t f) {
    if (!forms[f]) forms[f] = std::make_unique<FormContent>();
    return *forms[f];
  }
  // The tables are large: released once the character is checked.
  void release() {
    for (auto& f : forms) f.reset();
  }
};

using Fighters = std::vector<std::unique_ptr<Character>>;

// The checker, once a character's forms are read: every rule within the character; fills its
// sheets and reactions.
void checkRules(Context& ctx, Character& character);
// The checker, after every character: each one's reaction frames against every sheet they will
// be shown with (the opponents' sprites, every form).
// With only, the pairs that character is part of.
void checkReactionSprites(Context& ctx, const Fighters& fighters, const Character* only = nullptr);

}  // namespace check
