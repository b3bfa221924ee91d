#include "music/MusicAnalysis.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// One FFT engine and size: its transform and window, made once and kept.
struct FftSetup {
  std::unique_ptr<RealFft> fft;
  std::vector<float> window;
  float windowSum = 0;
};

// The setups and their buffers are shared by every caller.
std::mutex fftMutex;

FftSetup* SetupFor(FftEngine engine, int size) {
  static std::map<std::pair<FftEngine, int>, FftSetup> setups;
  auto key = std::make_pair(engine, size);
  auto found = setups.find(key);
  if (found != setups.end()) return &found->second;
  FftSetup setup;
  setup.fft = MakeRealFft(engine, size);
  if (!setup.fft) return nullptr;
  // Periodic Hann: a sine centred on a bin leaks only into its two
  // neighbours, and far less than with no window at all.
  setup.window.resize(static_cast<size_t>(size));
  double sum = 0;
  for (int i = 0; i < size; ++i) {
    setup.window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / size));
    sum += setup.window[i];
  }
  setup.windowSum = static_cast<float>(sum);
  return &setups.emplace(key, std::move(setup)).first->second;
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

int SpectrumAt(const DecodedAudio& audio, int64_t frame, int fftSize, float* out, int count, FftEngine engine) {
  if (fftSize < 64 || fftSize > 65536 || (fftSize & (fftSize - 1)) != 0 || !out || count <= 0) return 0;
  if (audio.channels <= 0) return 0;
  audio.EnsureDecoded(frame);
  std::lock_guard<std::mutex> lock(fftMutex);
  FftSetup* setup = SetupFor(engine, fftSize);
  if (!setup) return 0;
  float* input = setup->fft->Input();
  int64_t first = frame - fftSize;
  float mix = 1.0f / audio.channels;
  for (int i = 0; i < fftSize; ++i) {
    float sum = 0;
    for (int c = 0; c < audio.channels; ++c) sum += Sample(audio, first + i, c);
    input[i] = sum * mix * setup->window[i];
  }
  setup->fft->Execute();
  const std::complex<float>* output = setup->fft->Output();
  // A sine of amplitude A centred on bin k gives A/2 × the window's sum
  // there; a constant A gives A × the sum in bin 0.
  int bins = std::min(count, fftSize / 2);
  for (int k = 0; k < bins; ++k) {
    float re = output[k].real();
    float im = output[k].imag();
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

void MusicSpectrumAt(const DecodedAudio& audio, int64_t frame, int count, float* buffer, FftEngine engine) {
  if (!buffer || count <= 0) return;
  int written = SpectrumAt(audio, frame, SpectrumSizeForCount(count), buffer, count, engine);
  std::fill(buffer + written, buffer + count, 0.0f);
}
