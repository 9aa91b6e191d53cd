// Sprite sheets and animation files read with the game's readers, and the checks of what their
// rows, frames and sprites name: shared by the fighters and the effects.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/animation.h"
#include "content/sprite_sheet.h"
#include "files.h"

namespace check {

struct SheetFile {
  std::string path;
  bool read = false;
  SpriteSheet sheet;
};

struct AnimationFile {
  std::string path;
  bool read = false;
  AnimationTable table;
  bool frameDefined[kMaxFrames];  // the file has a line for the frame
};

// Fighters and effects: reads a sheet as the game does (its log lines become problems of the
// sheet) and checks each image it lists. False when it is missing or does not read.
bool readSheet(Context& ctx, SheetFile& file, const std::string& path, const std::string& namedIn);
// Reads an animation file as the game does and notes which frames it defines.
bool readAnimations(Context& ctx, AnimationFile& file, const std::string& path,
                    const std::string& namedIn);

// Why a frame's sprite cannot be drawn from a sheet ("sprite 12, which ... does not define"), or
// empty when it can (or the frame shows none, or only the image itself failed to load).
std::string spriteProblem(const SheetFile& sheet, int32_t sprite);
// Problem lines: numbers sorted, each once, the first ten written out ("3, 4 and 2 more").
std::string numberList(std::vector<int32_t> numbers);
// Whether an animation file defines a row number.
bool rowDefined(const AnimationFile& file, int32_t row);

// What a row names beyond its own file: collected while its frames are checked.
struct RowFacts {
  std::vector<std::pair<int32_t, int32_t>> formChanges;      // row, frame of each 'l' frame
  std::vector<std::pair<int32_t, int32_t>> reactionSprites;  // frame, sprite of reaction rows
  std::set<int32_t> reactionsUsed;  // the reaction rows the fighter's own hits make opponents play
};

// Checks one defined row: its frames exist, the rows it fires shots from, follows up with,
// branches to and goes on to are defined, and the frames it shows have sprites in sheet (none:
// the sheet did not read). For a fighter (not the effects): the row's next is checked too,
// reaction rows (200 to 225) play on the opponent, so their sprites are collected instead, and
// other rows may not play frames 200 to 299, which the opponent's reactions replace.
void checkRow(Context& ctx, const AnimationFile& file, int32_t row, const SheetFile* sheet,
              bool fighter, RowFacts& facts);

}  // namespace check
