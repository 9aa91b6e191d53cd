// Hit sparks: the effects sheet and animations, twenty playing slots, started on every hit.
#pragma once

#include <cstdint>
#include <type_traits>

#include "content/animation.h"
#include "content/sprite_sheet.h"
#include "fighter/warrior.h"
#include "platform/result_codes.h"
#include "platform/surface.h"
#include "shell/random.h"

constexpr int kEffectSurfaces = 50;
constexpr int kEffectSlots = 20;
constexpr int kSparkRows = 5;
constexpr int32_t kStrikeSpark = 0;  // a plain strike that connects
constexpr int32_t kBlockSpark = 4;   // any hit the defender blocks
constexpr const char* kEffectsSheetPath = "effects\\effects.dat";
constexpr const char* kEffectsAnimationPath = "effects\\effects.mov";

struct Effect {
  int32_t x;  // centre of the spark on the screen
  int32_t y;
  int32_t active;
  int32_t anim;  // spark row, 0 to 4
  int32_t pos;   // -1 right after the start
  char mirror;   // 'h' facing left, 'n' facing right
  int32_t facing_left;
  platform::Rect src_rect;
  platform::Rect dst_rect;
};

// The sparks playing: part of the battle's state.
struct Sparks {
  Effect slots[kEffectSlots];
  int32_t next_slot;
};

// The slots the hits of a step started sparks in, for each fighter as the attacker.
struct SparkStarts {
  int32_t slot[2];
};

// The sparks' sheet, rows and pictures.
struct Effects {
  platform::Surface* surfaces[kEffectSurfaces];
  SpriteSheet sheet;
  AnimationTable table;
  int32_t load_failed;  // set when a file or picture did not load; the sparks go on without it
  platform::BltFx fx;   // the left-right mirroring every left-facing spark is drawn with

  // The battle and training, once at their first use: reads the effects sheet and animations.
  Effects();
  // Start of each battle, after the stage: a keyed surface for every image of the sheet.
  void MakeImages();
  // Start of each battle: every slot free, the mirroring effect set.
  void Reset(Sparks& sparks);
  // Every step with sparks: starts the sparks of this step's hits and plays them all; gives the
  // slot a hit of each fighter started (-1: none).
  SparkStarts Update(Sparks& sparks, const WarriorStatus& s1, const WarriorStatus& s2,
                     Random& random) const;
  // Every frame's drawing with sparks, after the shots: the sparks playing; false after logging
  // when a blit failed.
  bool Draw(const Sparks& sparks) const;
  // End of each battle: releases the surfaces MakeImages made.
  void ReleaseImages();

 private:
  int32_t startSpark(Sparks& sparks, const WarriorStatus& attacker, const WarriorStatus& defender,
                     Random& random) const;
  const FrameRecord* currentFrame(const Effect& e) const;
  platform::Surface* spriteSurface(const FrameRecord& f) const;
  void place(Effect& e, const FrameRecord& f) const;
};

static_assert(std::is_trivially_copyable_v<Effects>);
static_assert(std::is_trivially_copyable_v<Sparks>);
