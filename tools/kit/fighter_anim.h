// A fighter's poses and the text of its animation and attack files.
#pragma once

#include <string>
#include <vector>

#include "fighter_def.h"

namespace kit {

// The reaction convention shared by every fighter of the kit. Rows 200 to 225 and frames
// 200 to 299 are played by the opponent with sprite numbers looked up in the opponent's own
// sheet, so every sheet keeps the same hurt poses at these sprite numbers:
//   200 struck high (head snapped back)    201 struck in the body (doubled over)
//   202 struck low (crouched, wincing)     203 thrown into the air (turning back)
//   204 lying on the back                  205 getting up (one knee)
//   206 dazed (swaying, arms hanging)      207 blasted (arms flung out)
constexpr int kReactionSprite = 200;
constexpr int kReactionSprites = 8;

// What a sprite shows: a posed figure, or a ki ball / burst / beam in the fighter's shot colour.
enum class SpriteKind { kFigure, kBall, kBurst, kBeam };

struct SpriteSpec {
  int number;
  SpriteKind kind;
  Pose pose;
  int variant;     // ball and burst sizes
  int boxOf = -1;  // a sprite listed before it whose picture's size and place this one keeps
};

// One entry of the attack file, and a line of the move table.
struct MoveEntry {
  enum Section { kSpecial, kBigKi, kMeteo } section;
  std::string pressed;  // commands in the order they are pressed (the file holds them reversed)
  char kind;
  int row;
  int cost = 0;           // big ki attacks: hundreds of ki
  int charge[3] = {0, 0, 0};  // chargeable big ki attack: releases by charged ki
  std::string name;
  bool raisesForm = false;  // left out of the top form's attack file
};

struct FighterContent {
  std::vector<SpriteSpec> sprites;  // image i of every form's sheet is sprites[i]
  std::string ani, aniTop;  // the top form's animation file has no form-raising frame
  std::string atk, atkTop;  // nor its attack file a form-raising move
  std::vector<MoveEntry> moves;
  // Sound cues: animation row, position, and the names of the sounds to pick from.
  struct Cue {
    int row, position;
    std::vector<std::string> sounds;
  };
  std::vector<Cue> cues;
};

FighterContent buildFighter(const FighterDef& def);

// The names file written beside a form's attack file (the top form's leaves out what raises the
// form, as its attack file does), for training's move list.
std::string moveNamesText(const FighterContent& content, bool topForm, const std::string& attackFile);

}  // namespace kit
