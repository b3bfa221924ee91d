#include "music/MusicAnalysis.h"
#include "platform/Numbers.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// One FFT size: its plan, buffers and window, made once and kept.
struct FftSetup {
  int size = 0;
  float* input = nullptr;
  fftwf_complex* output = nullptr;
  fftwf_plan plan = nullptr;
  std::vector<float> window;
  float windowSum = 0;
};

// FFTW's planner is not thread-safe, and the buffers are shared.
std::mutex fftMutex;

// The setups made so far, released with the planner's own state at exit.
struct FftCache {
  std::map<int, FftSetup> setups;
  ~FftCache() {
    for (auto& entry : setups) {
      fftwf_destroy_plan(entry.second.plan);
      fftwf_free(entry.second.input);
      fftwf_free(entry.second.output);
    }
    fftwf_cleanup();
  }
};

FftSetup* SetupFor(int size) {
  static FftCache cache;
  std::map<int, FftSetup>& setups = cache.setups;
  auto found = setups.find(size);
  if (found != setups.end()) return &found->second;
  FftSetup setup;
  setup.size = size;
  setup.input = fftwf_alloc_real(static_cast<size_t>(size));
  setup.output = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
  if (!setup.input || !setup.output) {
    fftwf_free(setup.input);
    fftwf_free(setup.output);
    return nullptr;
  }
  setup.plan = fftwf_plan_dft_r2c_1d(size, setup.input, setup.output, FFTW_ESTIMATE);
  // Periodic Hann: a sine centred on a bin leaks only into its two
  // neighbours, and far less than with no window at all.
  setup.window.resize(static_cast<size_t>(size));
  double sum = 0;
  for (int i = 0; i < size; ++i) {
    setup.window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / size));
    sum += setup.window[i];
  }
  setup.windowSum = static_cast<float>(sum);
  return &setups.emplace(size, setup).first->second;
}

// Frames outside the audio are silence; frames inside must be decoded.
float Sample(const DecodedAudio& audio, int64_t frame, int channel) {
  if (frame < 0 || frame >= audio.Frames()) return 0.0f;
  return audio.Samples()[frame * audio.channels + channel];
}

}  // namespace

int64_t FrameAtMs(const DecodedAudio& audio, int64_t ms) { return ms * audio.rate / 1000; }

uint32_t LevelAt(const DecodedAudio& audio, int64_t frame) {
  if (audio.channels <= 0) return 0;
  audio.EnsureDecoded(frame);
  int64_t window = static_cast<int64_t>(audio.rate) * kLevelWindowMs / 1000;
  int64_t first = std::max<int64_t>(0, frame - window);
  int64_t last = std::min<int64_t>(frame, audio.Frames());
  uint32_t levels[2] = {0, 0};
  for (int c = 0; c < 2; ++c) {
    int channel = std::min(c, audio.channels - 1);
    float peak = 0;
    for (int64_t i = first; i < last; ++i) peak = std::max(peak, std::fabs(Sample(audio, i, channel)));
    levels[c] = static_cast<uint32_t>(std::lround(std::min(1.0f, peak) * kLevelFullScale));
  }
  return levels[0] | (levels[1] << 16);
}

int SpectrumAt(const DecodedAudio& audio, int64_t frame, int fftSize, float* out, int count) {
  if (fftSize < 64 || fftSize > 65536 || (fftSize & (fftSize - 1)) != 0 || !out || count <= 0) return 0;
  if (audio.channels <= 0) return 0;
  audio.EnsureDecoded(frame);
  std::lock_guard<std::mutex> lock(fftMutex);
  FftSetup* setup = SetupFor(fftSize);
  if (!setup) return 0;
  int64_t first = frame - fftSize;
  float mix = 1.0f / audio.channels;
  for (int i = 0; i < fftSize; ++i) {
    float sum = 0;
    for (int c = 0; c < audio.channels; ++c) sum += Sample(audio, first + i, c);
    setup->input[i] = sum * mix * setup->window[i];
  }
  fftwf_execute(setup->plan);
  // A sine of amplitude A centred on bin k gives A/2 × the window's sum
  // there; a constant A gives A × the sum in bin 0.
  int bins = std::min(count, fftSize / 2);
  for (int k = 0; k < bins; ++k) {
    float re = setup->output[k][0];
    float im = setup->output[k][1];
    float scale = (k == 0 ? 1.0f : 2.0f) / setup->windowSum;
    out[k] = std::sqrt(re * re + im * im) * scale;
  }
  return bins;
}

int CombineLevels(uint32_t packed, bool mono, bool raw) {
  if (raw) return static_cast<int>(packed);
  if (mono) return static_cast<int>(packed & 0xFFFF);
  return static_cast<int>(((packed >> 16) + (packed & 0xFFFF)) / 2);
}

int SpectrumSizeForCount(int count) { return count == 256 ? 512 : count == 512 ? 1024 : 2048; }

int MusicLevelAt(const DecodedAudio& audio, int64_t frame, bool raw) {
  return CombineLevels(LevelAt(audio, frame), audio.sourceChannels == 1, raw);
}

void MusicSpectrumAt(const DecodedAudio& audio, int64_t frame, int count, float* buffer) {
  if (!buffer || count <= 0) return;
  int written = SpectrumAt(audio, frame, SpectrumSizeForCount(count), buffer, count);
  std::fill(buffer + written, buffer + count, 0.0f);
}
