#pragma once
// Synthetic sound files for the music tests, written with libsndfile.
#include <functional>
#include <string>

#include <sndfile.h>

// Writes frames × channels samples from sample(frame, channel) into a file
// of the given libsndfile format; false when the format cannot be written.
bool WriteSound(const std::string& path, int format, int rate, int channels, long frames,
                const std::function<double(long frame, int channel)>& sample);

// A sine of the given amplitude on FFT bin k of an n-point FFT at 44100 Hz.
double BinSine(double amplitude, int k, int n, double seconds);

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int kPcm16Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// While it lives, music is heard by the manual clock (from time 0) and no
// sound device can be opened. Declare it before the music effect it serves.
struct ManualMusicClock {
  ManualMusicClock();
  ~ManualMusicClock();
};
