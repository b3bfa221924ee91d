/*
 * Routes a caller to one of two transforms: Q2_WITH_FFTW settles at build time which engines exist
 * and which is the default, and MakeRealFft passes the size on to the maker of the engine asked
 * for.
 */
#include "music/RealFft.h"

#include "music/OwnRealFft.h"
#ifdef Q2_WITH_FFTW
#include "music/FftwRealFft.h"
#endif

bool IsSupportedFftSize(int size) {
  // A power of two has a single bit set, so clearing its lowest one leaves 0: 8 & 7 is 0, while 12
  // & 11 is 8.
  return size >= kMinFftSize && size <= kMaxFftSize && (size & (size - 1)) == 0;
}

FftEngine DefaultFftEngine() {
#ifdef Q2_WITH_FFTW
  return FftEngine::kFftw;
#else
  return FftEngine::kOwn;
#endif
}

bool HasFftEngine(FftEngine engine) {
#ifdef Q2_WITH_FFTW
  return engine == FftEngine::kFftw || engine == FftEngine::kOwn;
#else
  return engine == FftEngine::kOwn;
#endif
}

std::unique_ptr<RealFft> MakeRealFft(FftEngine engine, int size) {
  switch (engine) {
    case FftEngine::kOwn:
      return MakeOwnRealFft(size);
    case FftEngine::kFftw:
#ifdef Q2_WITH_FFTW
      return MakeFftwRealFft(size);
#else
      return nullptr;
#endif
  }
  return nullptr;
}

const char* FftEngineName(FftEngine engine) { return engine == FftEngine::kFftw ? "fftw" : "own"; }
