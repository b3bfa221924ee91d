#include "platform/Random.h"

#include <cstdint>

namespace {
constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
uint32_t randState = 1;
}

int Rand() {
  randState = randState * kMultiplier + kIncrement;
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

void Srand(unsigned seed) { randState = seed; }

void SkipRand(unsigned long long count) {
  // One draw is the map x -> a x + c (mod 2^32). Composing a map with
  // itself doubles the draws it stands for, so the binary digits of count
  // pick which powers to apply.
  uint32_t stepMultiplier = kMultiplier;
  uint32_t stepIncrement = kIncrement;
  while (count > 0) {
    if (count & 1) randState = randState * stepMultiplier + stepIncrement;
    stepIncrement = stepIncrement * (stepMultiplier + 1);
    stepMultiplier = stepMultiplier * stepMultiplier;
    count >>= 1;
  }
}
