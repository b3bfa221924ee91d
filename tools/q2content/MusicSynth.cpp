#include "tools/q2content/MusicSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/Random.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kBeatSeconds = 0.5;

double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A sine whose pitch falls fast: the classic synthesized kick drum.
double Kick(double t) {
  if (t < 0 || t > 0.35) return 0;
  double phase = 2 * kPi * (45 * t + 90 * (1 - std::exp(-t * 30)) / 30);
  return std::sin(phase) * std::exp(-t * 9);
}

double Noise() { return Rand() / 16383.5 - 1.0; }

}  // namespace

std::vector<float> SynthesizeTrack(int seconds) {
  Srand(1664);
  const int frames = seconds * kRate;
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  // Bass and pad follow a four-bar progression (A minor, F, C, G).
  const int roots[4] = {-24, -28, -33, -26};
  const int chords[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    double beatTime = std::fmod(t, kBeatSeconds);
    int beat = static_cast<int>(t / kBeatSeconds);
    int bar = (beat / 4) % 4;
    // The track fades in over eight seconds; it peaks near half of full
    // scale, which leaves the music-driven effects room to move.
    double section = 0.5 * std::min(1.0, t / 8.0);

    double kick = Kick(beatTime);
    double halfBeat = std::fmod(t + kBeatSeconds / 2, kBeatSeconds);
    double hat = halfBeat < 0.05 ? Noise() * std::exp(-halfBeat * 90) * 0.25 : 0;
    double bassHz = NoteHz(roots[bar] + ((beat % 2) ? 12 : 0));
    double bass = std::sin(2 * kPi * bassHz * t) * 0.35 * std::exp(-beatTime * 3);
    double pad = 0;
    for (int n = 0; n < 3; ++n) pad += std::sin(2 * kPi * NoteHz(roots[bar] + 24 + chords[bar][n]) * t + n);
    pad *= 0.07 * (0.6 + 0.4 * std::sin(2 * kPi * t / 8));

    double left = 0.8 * kick + hat * 0.8 + bass + pad * 1.2;
    double right = 0.8 * kick + hat * 1.2 + bass + pad * 0.8;
    out[2 * i] = static_cast<float>(std::clamp(left * section, -1.0, 1.0));
    out[2 * i + 1] = static_cast<float>(std::clamp(right * section, -1.0, 1.0));
  }
  return out;
}

bool WriteStereoWav(const std::string& path, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  sf_count_t frames = static_cast<sf_count_t>(samples.size() / 2);
  bool ok = sf_writef_float(file, samples.data(), frames) == frames;
  sf_close(file);
  return ok;
}
