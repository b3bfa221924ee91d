/*
 * Writes generated samples through libsndfile and puts AudioLibrary on a hand-set clock for as
 * long as a ManualMusicClock exists.
 */
#include "SoundFiles.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "music/AudioLibrary.h"

bool WriteSound(const std::string& path, int format, int rate, int channels, long frames,
                const std::function<double(long frame, int channel)>& sample) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[i * channels + c] = static_cast<float>(sample(i, c));
  // Fewer frames written than asked counts as failure, but the file is closed before either result
  // is returned.
  bool ok = sf_writef_float(file, data.data(), frames) == frames;
  sf_close(file);
  return ok;
}

double BinSine(double amplitude, int k, int n, double seconds) {
  // The frequency is k * 44100 / n: k = 10 with n = 1024 gives about 430.7 Hz, ten full periods in
  // n samples.
  return amplitude * std::sin(2 * 3.14159265358979323846 * k * 44100.0 / n * seconds);
}

ManualMusicClock::ManualMusicClock() {
  // A driver that does not exist: only the manual clock can open the library.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioLibrary::UseManualClock(true);
  AudioLibrary::SetManualTimeMs(0);
}

ManualMusicClock::~ManualMusicClock() { AudioLibrary::UseManualClock(false); }
