#pragma once
// This program's own real-input FFT, the kOwn engine of RealFft.h, for
// builds without FFTW (the web build). Textbook radix-2: the n real samples
// are packed as n/2 complex ones (even samples real, odd imaginary),
// transformed by an iterative decimation-in-time FFT in bit-reversed order,
// and the two interleaved half-size spectra are separated and combined into
// the n/2 + 1 bins. Twiddles and the bit-reversal order are computed once
// per size, in double; the butterflies run in float.
#include <memory>

#include "music/RealFft.h"

// Null when IsSupportedFftSize refuses size.
std::unique_ptr<RealFft> MakeOwnRealFft(int size);
