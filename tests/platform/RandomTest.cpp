// The generator's jump ahead lands where the draws it skips would have led.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Random.h"

namespace {

// The draw after `skipped` draws from the seed, by the formula itself.
int DrawAfter(uint32_t seed, unsigned long long skipped) {
  uint32_t state = seed;
  for (unsigned long long i = 0; i <= skipped; ++i) state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

TEST(SkipRand, LandsWhereTheSkippedDrawsLead) {
  for (uint32_t seed : {0u, 51u, 0xFFFFFFFFu}) {
    for (unsigned long long skipped : {0ull, 1ull, 2ull, 31ull, 1000ull, 123457ull, 4000000ull}) {
      Srand(seed);
      SkipRand(skipped);
      EXPECT_EQ(Rand(), DrawAfter(seed, skipped)) << "seed " << seed << ", " << skipped << " skipped";
    }
  }
}

}  // namespace
