// The computer opponent's choices that a fighter keeps from one fight into the next: only its
// timers start again at a fight's start, so the next fight begins with the last fight's
// movement, guard, attack, permissions and facing.
#pragma once

#include <cstdint>

struct ComputerChoices {
  int32_t move = 0;
  int32_t guard = 0;
  int32_t attack = 0;
  int32_t special_ok = 0;
  int32_t bka_ok = 0;
  int32_t charge = 0;
  int32_t meteo_ok = 0;
  int32_t last_facing = 0;

  bool operator==(const ComputerChoices&) const = default;
};
