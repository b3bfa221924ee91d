#pragma once
// The demo's pseudo-random generator. The effects' pictures depend on this
// exact sequence (a linear congruential generator with the classic
// multiplier 214013 and increment 2531011), so it is the same on every
// platform and every effect uses it instead of the C library's rand().

constexpr int kRandMax = 32767;

// Next value in 0..kRandMax. Before the first Srand the state is 1.
int Rand();

// Restarts the sequence from the given seed.
void Srand(unsigned seed);

// Moves the sequence on by count draws, as count calls of Rand() would,
// in a number of steps that grows with the logarithm of count.
void SkipRand(unsigned long long count);
