#pragma once
// Whole-file decoding of music into the output format: float samples,
// interleaved, at the output rate and channel count.
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

struct DecodedAudio {
  int rate = 0;
  int channels = 0;
  int sourceChannels = 0;      // the file's own channel count (1 = mono)
  std::vector<float> samples;  // frames × channels, interleaved

  int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Decodes a sound file (WAV, FLAC, Ogg Vorbis, MP3 and whatever else the
// installed libsndfile reads) whole. The path is taken relative to the
// current directory, "\" standing for "/". A mono file is spread over both
// output channels; of a file with more than two channels the first two are
// kept. Files longer than kMaxDecodedSeconds are cut there. False when the
// file is missing, unreadable or empty.
constexpr int kMaxDecodedSeconds = 30 * 60;
bool DecodeAudioFile(const char* path, int rate, int channels, DecodedAudio* out);

// Band-limited resampling of one channel (windowed sinc), from fromRate to
// toRate. Returns ceil(count × toRate / fromRate) samples.
std::vector<float> ResampleChannel(const float* samples, int64_t count, int fromRate, int toRate);

// DecodeAudioFile into a shared, unchanging result. While the data files are
// kept (resources/DataFileCache.h) the last decoded files stay, each under
// its path, rate, channel count and the file's size and modification time,
// and a file met again unchanged is not decoded again. Null on failure.
std::shared_ptr<const DecodedAudio> DecodeAudioFileShared(const char* path, int rate, int channels);
