// The program's generator against the C library's rand(): the same numbers for the same seed.
#include "shell/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(RandomTest, GivesTheCLibrarysSequenceForEverySeed) {
  for (const uint32_t seed :
       {0u, 1u, 2u, 7u, 1215u, 123456789u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    Random r = SeededRandom(seed);
    std::srand(seed);
    int mismatches = 0;
    for (int i = 0; i < 1000000; ++i)
      if (r.next() != std::rand()) ++mismatches;
    EXPECT_EQ(mismatches, 0) << "seed " << seed;
  }
}

TEST(RandomTest, TheProgramsGeneratorStartsAsTheCLibrarysAndACopyReplays) {
  // Without a seed the C library behaves as seeded with 1.
  std::srand(1);
  const Random start = SeededRandom(1);
  Random r = start;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.next(), std::rand()) << i;

  // A saved generator gives the same numbers again.
  Random saved = r;
  int32_t first[50];
  for (int32_t& n : first) n = r.next();
  for (int32_t n : first) EXPECT_EQ(saved.next(), n);

  SeedGameRandom(99);
  std::srand(99);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(GameRand(), std::rand()) << i;
  SeedGameRandom(1);
}
