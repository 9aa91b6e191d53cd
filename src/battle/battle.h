// One fight: loading both fighters and the stage, the frame in its order, the four phases, the
// winner, and the release of everything at the end.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_state.h"
#include "battle/effects.h"
#include "battle/fight.h"
#include "fighter/computer_choices.h"
#include "fighter/warrior.h"
#include "training/training_tools.h"

// What the fights of a run keep between them, owned by the mode loop: the sparks' files of the
// battle and of training, each read at its first fight (after its mode switch) and kept for the
// rest of the run; the computer's choices each side of a battle and of training keeps for the
// next; and the fight on show, for tools that trace a fight frame by frame and tests that look
// into it (none outside a fight).
struct FightKeep {
  std::unique_ptr<Effects> battleEffects;
  std::unique_ptr<Effects> trainingEffects;
  ComputerChoices battleChoices[2] = {};
  ComputerChoices trainingChoices[2] = {};
  // Whether the fights draw their pictures (a tool that looks at none leaves them undrawn; the
  // frames still flip).
  bool draw = true;
  // Training's tools and their recording, kept from one training fight to the next.
  std::unique_ptr<TrainingTools> trainingTools;
  BattleState* inView = nullptr;
};

// The mode drivers: one fight between two roster entries; 1 or 2 for the winning side, 0 for a
// quit, an even ending or a failure, or a quit message's exit code.
int32_t RunBattle(int32_t first, int32_t second, int32_t humans, FightKeep& keep);
