#pragma once
// FFTW's single-precision real-to-complex transform as the kFftw engine of
// RealFft.h. Only built with Q2_FFT=fftw; callers go through MakeRealFft.
#include <memory>

#include "music/RealFft.h"

// Null when IsSupportedFftSize refuses size or FFTW cannot allocate or plan it.
std::unique_ptr<RealFft> MakeFftwRealFft(int size);
