// The FFT engines (music/RealFft.h) against a direct DFT in double and
// against each other, alone and inside the music analysis. Every largest
// difference is printed. Built without FFTW, the own engine is still
// checked against the direct DFT; the comparisons with FFTW are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <vector>

#include "SoundFiles.h"
#include "music/AudioDecoder.h"
#include "music/MusicAnalysis.h"
#include "music/RealFft.h"
#include "platform/Numbers.h"
#include "support/TempDir.h"

namespace {

// Two float transforms of one signal differ by rounding alone, a few float
// epsilons (6e-8) for each of the log2(n) stages; this share of the
// spectrum's peak leaves room for that and for nothing like a wrong bin.
constexpr double kBinTolerance = 1e-5;
// Between the analysis' magnitudes, on their scale (a full-scale sine on a
// bin reads 1).
constexpr double kMagnitudeTolerance = 1e-5;
// The direct DFT takes n^2 / 2 products: beyond this size FFTW alone is
// the reference.
constexpr int kLargestDirectDft = 2048;

using Spectrum = std::vector<std::complex<double>>;

enum class Signal { kNoise, kSineOnBin, kSineBetweenBins, kImpulse, kSilence };
constexpr Signal kSignals[] = {Signal::kNoise, Signal::kSineOnBin, Signal::kSineBetweenBins, Signal::kImpulse,
                               Signal::kSilence};

const char* SignalName(Signal signal) {
  switch (signal) {
    case Signal::kNoise: return "noise";
    case Signal::kSineOnBin: return "sine on a bin";
    case Signal::kSineBetweenBins: return "sine between bins";
    case Signal::kImpulse: return "impulse";
    case Signal::kSilence: return "silence";
  }
  return "?";
}

std::vector<float> MakeSignal(Signal signal, int n) {
  std::vector<float> x(static_cast<size_t>(n), 0.0f);
  // An eighth of the way up the spectrum; the Nyquist bin for the tiniest sizes.
  double bin = std::max(1, n / 8);
  switch (signal) {
    case Signal::kNoise: {
      std::mt19937 random(static_cast<unsigned>(n));
      std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
      for (float& s : x) s = uniform(random);
      break;
    }
    case Signal::kSineOnBin:
      for (int i = 0; i < n; ++i) x[i] = static_cast<float>(std::cos(2 * kPi * bin * i / n));
      break;
    case Signal::kSineBetweenBins:
      for (int i = 0; i < n; ++i) x[i] = static_cast<float>(0.8 * std::sin(2 * kPi * (bin + 0.37) * i / n + 0.3));
      break;
    case Signal::kImpulse:
      x[std::min(3, n - 1)] = 1.0f;  // off the start, so that the phases turn
      break;
    case Signal::kSilence:
      break;
  }
  return x;
}

Spectrum Transform(FftEngine engine, const std::vector<float>& x) {
  std::unique_ptr<RealFft> fft = MakeRealFft(engine, static_cast<int>(x.size()));
  if (!fft) {
    ADD_FAILURE() << FftEngineName(engine) << " made no transform of " << x.size();
    return {};
  }
  std::copy(x.begin(), x.end(), fft->Input());
  fft->Execute();
  const std::complex<float>* bins = fft->Output();
  return Spectrum(bins, bins + x.size() / 2 + 1);
}

// X[k] = sum_j x[j] e^(-2 pi i j k / n), straight from the definition.
Spectrum DirectDft(const std::vector<float>& x) {
  size_t n = x.size();
  Spectrum turns(n);
  for (size_t j = 0; j < n; ++j) turns[j] = std::polar(1.0, -2 * kPi * static_cast<double>(j) / n);
  Spectrum bins(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k)
    for (size_t j = 0; j < n; ++j) bins[k] += static_cast<double>(x[j]) * turns[(j * k) % n];
  return bins;
}

// The largest distance between the bins over the reference's peak magnitude
// (the plain distance where the reference is all zero).
double LargestRelativeDifference(const Spectrum& tried, const Spectrum& reference) {
  if (tried.size() != reference.size()) return INFINITY;
  double peak = 0, largest = 0;
  for (size_t k = 0; k < reference.size(); ++k) {
    peak = std::max(peak, std::abs(reference[k]));
    largest = std::max(largest, std::abs(tried[k] - reference[k]));
  }
  return peak > 0 ? largest / peak : largest;
}

}  // namespace

TEST(MusicFft, EnginesAgreeWithTheDirectDftAndEachOther) {
  bool withFftw = HasFftEngine(FftEngine::kFftw);
  std::printf("largest difference / peak    own-dft   fftw-dft  own-fftw\n");
  // The analysis' sizes, its smallest and largest, and the tiniest ones,
  // whose transforms skip most of the general steps.
  for (int n : {2, 4, 8, 64, 512, 1024, 2048, 65536}) {
    for (Signal signal : kSignals) {
      std::vector<float> x = MakeSignal(signal, n);
      Spectrum own = Transform(FftEngine::kOwn, x);
      Spectrum fftw = withFftw ? Transform(FftEngine::kFftw, x) : Spectrum();
      Spectrum direct = n <= kLargestDirectDft ? DirectDft(x) : Spectrum();
      double ownDirect = direct.empty() ? NAN : LargestRelativeDifference(own, direct);
      double fftwDirect = direct.empty() || !withFftw ? NAN : LargestRelativeDifference(fftw, direct);
      double ownFftw = withFftw ? LargestRelativeDifference(own, fftw) : NAN;
      const double differences[] = {ownDirect, fftwDirect, ownFftw};
      std::printf("%6d %-20s", n, SignalName(signal));
      for (double difference : differences) {
        if (std::isnan(difference)) {
          std::printf(" %9s", "-");  // not compared
        } else {
          std::printf(" %9.2e", difference);
        }
      }
      std::printf("\n");
      std::fflush(stdout);  // the row before any failure's report
      for (double difference : differences) {
        if (!std::isnan(difference)) {
          EXPECT_LE(difference, kBinTolerance) << n << " points, " << SignalName(signal);
        }
      }
    }
  }
  if (!withFftw) std::printf("built without FFTW: the own engine checked against the direct DFT alone\n");
}

TEST(MusicFft, EnginesTakePowersOfTwoFrom2ToTheLimit) {
  struct {
    int size;
    bool taken;
  } cases[] = {{-4, false}, {0, false},    {1, false},           {2, true},
               {3, false},  {500, false},  {65536, true},        {kMaxFftSize, true},
               {kMaxFftSize + 2, false}, {2 * kMaxFftSize, false}};
  for (FftEngine engine : {FftEngine::kOwn, FftEngine::kFftw}) {
    if (!HasFftEngine(engine)) {
      EXPECT_EQ(MakeRealFft(engine, 512), nullptr) << FftEngineName(engine);
      continue;
    }
    for (const auto& c : cases) {
      std::unique_ptr<RealFft> fft = MakeRealFft(engine, c.size);
      EXPECT_EQ(fft != nullptr, c.taken) << FftEngineName(engine) << " " << c.size;
      if (fft) {
        EXPECT_EQ(fft->Size(), c.size);
      }
    }
  }
}

// MusicSpectrum's numbers with either engine, over a generated signal and
// a decoded track, at every count the live queries turn into a distinct FFT
// size, and at positions partly before the start, inside and at the end.
TEST(MusicFft, TheAnalysisSpectrumIsTheSameWithEitherEngine) {
  if (!HasFftEngine(FftEngine::kFftw)) GTEST_SKIP() << "built without FFTW: nothing to compare the own engine with";
  TempDir dir;
  const long frames = 3 * 44100;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-0.1, 0.1);
  auto chord = [&](long i, int c) {
    double t = i / 44100.0;
    return 0.3 * std::sin(2 * kPi * 220 * t) + 0.2 * std::sin(2 * kPi * (1318.5 + 3 * c) * t) +
           0.1 * std::sin(2 * kPi * 7040 * t * (1 + t)) + noise(random);
  };
  std::vector<float> generated;
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) generated.push_back(static_cast<float>(chord(i, c)));
  ASSERT_TRUE(WriteSound("track.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, frames, chord));
  DecodedAudio track;
  ASSERT_TRUE(DecodeAudioFile("track.ogg", kOutputRate, kOutputChannels, &track));
  struct {
    const char* name;
    DecodedAudio audio;
  } sources[] = {{"generated", DecodedAudio::FromSamples(44100, 2, 2, generated)}, {"decoded track", std::move(track)}};

  for (auto& source : sources) {
    const DecodedAudio& audio = source.audio;
    for (int count : {256, 512, 1024}) {
      double largest = 0;
      float peak = 0;
      for (int64_t frame : {int64_t{700}, int64_t{44100}, int64_t{2 * 44100 + 77}, audio.Frames()}) {
        std::vector<float> fftw(count), own(count);
        MusicSpectrumAt(audio, frame, count, fftw.data(), FftEngine::kFftw);
        MusicSpectrumAt(audio, frame, count, own.data(), FftEngine::kOwn);
        for (int k = 0; k < count; ++k) largest = std::max(largest, std::fabs(static_cast<double>(own[k]) - fftw[k]));
        peak = std::max(peak, *std::max_element(fftw.begin(), fftw.end()));
      }
      std::printf("%-14s count %4d: largest magnitude difference %.2e (peak %.3f)\n", source.name, count, largest,
                  peak);
      EXPECT_LE(largest, kMagnitudeTolerance) << source.name << ", count " << count;
      EXPECT_GT(peak, 0.05f) << source.name << ": the spectra compared hold the music";
    }
  }
}
