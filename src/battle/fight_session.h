// One fight that its owner steps itself: both fighters' content, the stage, head-up display and
// sparks it draws with, and its state. For tests, benchmarks and tools that run fights apart
// from the battle screen's loop (and side by side).
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_state.h"
#include "battle/fight_steps.h"

struct FightSession {
  std::unique_ptr<FighterContent[]> content;
  Stage stage;
  Face face;
  std::unique_ptr<Effects> effects;  // reads the effects files of the current folder
  FightSet set;
  BattleState state;
  FrameEvents events;  // the last step's

  FightSession();
  ~FightSession();
  FightSession(const FightSession&) = delete;
  FightSession& operator=(const FightSession&) = delete;

  // Loads two roster entries and puts them on their sides, in the fight phase, drawing from a
  // generator seeded with seed; false after logging what failed.
  bool Start(int32_t first, int32_t second, uint32_t seed);
  // One frame with both fighters steered by the computer, its sounds played; false when it ends
  // with a fighter knocked out.
  bool Step();
  // One frame by the given rules and input (players' sides steered by it), its sounds played;
  // false when it ends with a fighter knocked out.
  bool Step(const StepRules& rules, const FrameInput& input);
  // The frame the last step made, into the back buffer; false when a blit failed.
  bool Draw() const;
};
