#pragma once
// The demo generator written out from its formula, so that tests compute
// expected draws without calling the code under test: the state becomes
// state × 214013 + 2531011 (mod 2^32) and each draw is its bits 16 to 30.
#include <cstdint>

class GeneratorFormula {
 public:
  explicit GeneratorFormula(unsigned seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};
