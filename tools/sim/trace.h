// The per-frame trace: one JSON object a line with the screen, the phase and both fighters.
#pragma once

#include <cstdint>
#include <string>

#include "battle/battle.h"

namespace sim {

// One frame's line (no line end) for the frame count, the screen's name and the fight shown
// (none outside a fight). groundY is the floor the last fight shown left, kept for the next line.
std::string TraceLine(int32_t frame, const char* screen, const BattleState* fight,
                      int32_t& groundY);

const char* PhaseName(BattlePhase phase);

}  // namespace sim
