// The program's random numbers.
#include "shell/random.h"

namespace {

// Keeps a ring of 31 words in which each draw adds the rear entry into the front one, three places
// ahead. Seeding fills the ring and discards 310 draws, which brings both indices back to their
// starting places.
constexpr int32_t kDegree = 31;
constexpr int32_t kSeparation = 3;
constexpr int32_t kDiscarded = 10 * kDegree;  // draws thrown away after seeding

}  // namespace

void Random::seed(uint32_t s) {
  if (s == 0) s = 1;
  int32_t word = int32_t(s);
  table[0] = word;
  for (int32_t i = 1; i < kDegree; ++i) {
    // 16807 times the last entry, modulo 2^31 - 1, without overflowing.
    const int64_t hi = word / 127773;
    const int64_t lo = word % 127773;
    // Seed 1 gives 1, 16807, 282475249, and so on.
    int64_t w = 16807 * lo - 2836 * hi;
    if (w < 0) w += 2147483647;
    word = int32_t(w);
    table[i] = word;
  }
  front = kSeparation;
  rear = 0;
  for (int32_t i = 0; i < kDiscarded; ++i) next();
}

int32_t Random::next() {
  // Added unsigned so that overflow wraps; the shift then drops the lowest bit.
  const uint32_t sum = uint32_t(table[front]) + uint32_t(table[rear]);
  table[front] = int32_t(sum);
  if (++front >= kDegree) {
    front = 0;
    ++rear;
  } else if (++rear >= kDegree) {
    rear = 0;
  }
  return int32_t(sum >> 1);
}

Random SeededRandom(uint32_t seed) {
  Random r{};
  r.seed(seed);
  return r;
}

Random gameRandom = SeededRandom(1);

int32_t GameRand() {
  return gameRandom.next();
}

void SeedGameRandom(uint32_t seed) {
  gameRandom.seed(seed);
}
