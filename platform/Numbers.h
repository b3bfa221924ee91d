#pragma once
// The one value of pi every subsystem uses.

constexpr double kPi = 3.14159265358979323846;
