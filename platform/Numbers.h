#pragma once
// The one value of pi every subsystem uses, and the clamp that brings wide
// arithmetic on script numbers back into int range.

#include <climits>

constexpr double kPi = 3.14159265358979323846;

// The value, or the nearest end of the int range when it lies outside.
constexpr int ClampToInt(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The same for a floating-point value; not-a-number gives 0.
inline int ClampToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}
