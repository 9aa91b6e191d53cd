// Random numbers: the standard C generator's sequence as a plain value, so a run's draws can be
// saved, restored and given to a battle of their own.
#pragma once

#include <cstdint>
#include <type_traits>

constexpr int32_t kRandomMax = 0x7FFFFFFF;

// An additive generator of degree 31 and separation 3, seeded through the minimal standard
// generator: for the same seed it gives the sequence of the standard C library's generator.
struct Random {
  int32_t table[31];
  int32_t front;  // the entry the next draw adds into
  int32_t rear;   // the entry it adds
  // Restarts the sequence from seed: 0 is taken as 1, as the C library takes it.
  void seed(uint32_t seed);
  // The next number of the sequence: 0 to kRandomMax.
  int32_t next();
};

static_assert(std::is_trivially_copyable_v<Random>, "a saved generator is a copy");

// A generator seeded with seed.
Random SeededRandom(uint32_t seed);

// The program's generator, seeded with 1 at start as the C library's is: the mode loop, the
// front end and the battle draw from it, in the order they always have.
extern Random gameRandom;
// Every draw of the game: the next number of gameRandom.
int32_t GameRand();
// Program start (from the clock) and the tools (a given seed): restarts gameRandom.
void SeedGameRandom(uint32_t seed);
