// The per-frame trace: one JSON object a line with the screen, the phase and both fighters.
#pragma once

#include <cstdint>
#include <string>

#include "battle/battle.h"

namespace sim {

// One frame's line (no line end) for the frame count, the screen's name and the fight shown.
std::string TraceLine(int32_t frame, const char* screen, const BattleView& view);

const char* PhaseName(BattlePhase phase);

}  // namespace sim
