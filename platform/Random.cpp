#include "platform/Random.h"

#include <cstdint>

namespace {
uint32_t randState = 1;
}

int Rand() {
  randState = randState * 214013u + 2531011u;
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

void Srand(unsigned seed) { randState = seed; }
