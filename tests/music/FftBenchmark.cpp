// The two FFT engines at the sizes the music analysis uses (512, 1024 and
// 2048 points): the transform alone, and the whole spectrum query (mix to
// mono, window, transform, magnitudes) as MusicSpectrum asks it. In a
// build without FFTW its cases report an error and the own ones run.
//     build/bin/music_fft_benchmark
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "music/AudioDecoder.h"
#include "music/MusicAnalysis.h"
#include "music/RealFft.h"

namespace {

constexpr unsigned kNoiseSeed = 12345;
// Past the largest FFT's length, so that every window holds noise alone.
constexpr int64_t kFirstFrame = 4096;

void BM_Transform(benchmark::State& state, FftEngine engine) {
  int size = static_cast<int>(state.range(0));
  std::unique_ptr<RealFft> fft = MakeRealFft(engine, size);
  if (!fft) {
    state.SkipWithError("engine not in this build");
    return;
  }
  std::mt19937 random(kNoiseSeed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (int i = 0; i < size; ++i) fft->Input()[i] = uniform(random);
  for (auto _ : state) {
    fft->Execute();
    benchmark::DoNotOptimize(fft->Output());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size);
}

// count 256, 512 and 1024 ask for 512, 1024 and 2048 points.
void BM_MusicSpectrum(benchmark::State& state, FftEngine engine) {
  if (!HasFftEngine(engine)) {
    state.SkipWithError("engine not in this build");
    return;
  }
  int count = static_cast<int>(state.range(0));
  std::mt19937 random(kNoiseSeed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> samples(2 * kOutputRate * 2);  // two seconds of stereo noise
  for (float& s : samples) s = uniform(random);
  DecodedAudio audio = DecodedAudio::FromSamples(kOutputRate, 2, 2, samples);
  std::vector<float> spectrum(count);
  // One video frame apart at 60 Hz, as the live demo asks.
  const int64_t step = kOutputRate / 60;
  int64_t frame = kFirstFrame;
  for (auto _ : state) {
    MusicSpectrumAt(audio, frame, count, spectrum.data(), engine);
    benchmark::DoNotOptimize(spectrum.data());
    frame = frame + step < audio.Frames() ? frame + step : kFirstFrame;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Transform, fftw, FftEngine::kFftw)->Arg(512)->Arg(1024)->Arg(2048);
BENCHMARK_CAPTURE(BM_Transform, own, FftEngine::kOwn)->Arg(512)->Arg(1024)->Arg(2048);
BENCHMARK_CAPTURE(BM_MusicSpectrum, fftw, FftEngine::kFftw)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK_CAPTURE(BM_MusicSpectrum, own, FftEngine::kOwn)->Arg(256)->Arg(512)->Arg(1024);

BENCHMARK_MAIN();
