#pragma once
// The generator's formula written out again, so that tests can say what the
// effects must draw without calling the generator they use.
#include <cstdint>

struct ReferenceRandom {
  explicit ReferenceRandom(uint32_t seed) : state(seed) {}
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
  int Mod(int n) { return Next() % n; }
  uint32_t state;
};
