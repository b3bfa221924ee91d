// The web build's Ogg Vorbis decoder (music/VorbisDecodeStb.h) against
// libsndfile, both read as AudioDecoder.cpp reads a track: the default
// music, short files written here, and files it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "music/VorbisDecodeStb.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

// How far stb_vorbis's samples may stray from libsndfile's (libvorbis):
// the same packets decoded in float by two implementations, whose inverse
// MDCTs and window overlaps round differently.
// Measured on the default music: largest 2.7e-7, RMS 1.3e-8.
constexpr double kLargestSampleDifference = 1e-5;
constexpr double kRmsSampleDifference = 1e-6;
// The music compared must be louder than this (RMS), or two silent decodes
// would pass for equal.
constexpr double kAudibleRms = 0.01;

// Frames read at a time, as AudioDecoder.cpp reads them.
constexpr int kChunkFrames = 4096;

constexpr int kOggVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

struct Track {
  bool opened = false;
  int rate = 0;
  int channels = 0;
  int64_t announcedFrames = 0;
  std::vector<float> samples;  // interleaved, as far as the decode went

  int64_t DecodedFrames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Appends chunks from read(chunk, frames) until it gives none.
template <typename Read>
void ReadChunks(Track* track, Read read) {
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * track->channels);
  int64_t got;
  while ((got = read(chunk.data(), kChunkFrames)) > 0)
    track->samples.insert(track->samples.end(), chunk.begin(), chunk.begin() + got * track->channels);
}

Track DecodeWithSndfile(const std::string& path) {
  Track track;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return track;
  track.opened = true;
  track.rate = info.samplerate;
  track.channels = info.channels;
  track.announcedFrames = info.frames;
  ReadChunks(&track, [&](float* chunk, int frames) { return sf_readf_float(file, chunk, frames); });
  sf_close(file);
  return track;
}

Track DecodeWithStb(const std::string& path) {
  Track track;
  std::unique_ptr<StbVorbisFile> file = StbVorbisFile::Open(path.c_str());
  if (!file) return track;
  track.opened = true;
  track.rate = file->Rate();
  track.channels = file->Channels();
  track.announcedFrames = file->Frames();
  ReadChunks(&track, [&](float* chunk, int frames) { return file->ReadFrames(chunk, frames); });
  return track;
}

double Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

enum class Ending { kWhole, kCutShort };

// Decodes the file both ways and expects the same track: rate, channels,
// length announced and decoded, samples within the tolerance. Of a file cut
// short libsndfile announces no length (SF_COUNT_MAX); stb_vorbis announces
// where both decodes stop.
void ExpectDecodedAlike(const std::string& label, const std::string& path, Ending ending = Ending::kWhole) {
  SCOPED_TRACE(label);
  Track native = DecodeWithSndfile(path);
  Track web = DecodeWithStb(path);
  ASSERT_TRUE(native.opened);
  ASSERT_TRUE(web.opened);
  EXPECT_EQ(web.rate, native.rate);
  EXPECT_EQ(web.channels, native.channels);
  if (ending == Ending::kWhole) {
    EXPECT_EQ(web.announcedFrames, native.announcedFrames);
  } else {
    EXPECT_EQ(native.announcedFrames, SF_COUNT_MAX);
    EXPECT_EQ(web.announcedFrames, native.DecodedFrames());
  }
  EXPECT_EQ(web.DecodedFrames(), web.announcedFrames);
  ASSERT_EQ(web.samples.size(), native.samples.size());
  EXPECT_GT(Rms(native.samples), kAudibleRms);
  double largest = 0, sumOfSquares = 0;
  for (size_t i = 0; i < web.samples.size(); ++i) {
    double d = static_cast<double>(web.samples[i]) - native.samples[i];
    largest = std::max(largest, std::fabs(d));
    sumOfSquares += d * d;
  }
  double rms = std::sqrt(sumOfSquares / std::max<size_t>(1, web.samples.size()));
  std::printf("%-40s %d Hz, %d channel(s), %lld frames: largest sample difference %.3g, RMS %.3g\n", label.c_str(),
              web.rate, web.channels, static_cast<long long>(web.DecodedFrames()), largest, rms);
  EXPECT_LE(largest, kLargestSampleDifference);
  EXPECT_LE(rms, kRmsSampleDifference);
}

TEST(VorbisDecodeStb, DecodesTheDefaultMusicAsLibsndfileDoes) {
  ExpectDecodedAlike("default music", std::string(build_paths::kDefaultContent) + "/release/music.ogg");
}

// Two sines per channel, each channel its own, with a decaying burst: the
// channels cannot be mixed up unnoticed.
double Signal(long frame, int channel, int rate) {
  constexpr double kTwoPi = 6.283185307179586;
  double t = static_cast<double>(frame) / rate;
  double base = 220.0 * (channel + 1);
  return 0.5 * std::sin(kTwoPi * base * t) + 0.3 * std::exp(-4 * t) * std::sin(kTwoPi * 3.3 * base * t);
}

struct MadeTrack {
  const char* label;
  int rate, channels;
  long frames;
};

const MadeTrack kMadeTracks[] = {
    {"mono 44100 Hz, 1.5 s", 44100, 1, 66150},
    {"stereo 22050 Hz, 0.8 s", 22050, 2, 17640},
    {"stereo 48000 Hz, shorter than a block", 48000, 2, 300},
};

TEST(VorbisDecodeStb, DecodesShortFilesAsLibsndfileDoes) {
  TempDir dir;
  for (const MadeTrack& made : kMadeTracks) {
    ASSERT_TRUE(WriteSound("made.ogg", kOggVorbis, made.rate, made.channels, made.frames,
                           [&](long frame, int channel) { return Signal(frame, channel, made.rate); }));
    ExpectDecodedAlike(made.label, "made.ogg");
    // The length is the one written, not only the one libsndfile reads.
    EXPECT_EQ(DecodeWithStb("made.ogg").announcedFrames, made.frames) << made.label;
  }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Cut inside a page, with many whole pages before it. (Of a file of a few
// pages cut short libsndfile decodes nothing at all, while stb_vorbis
// decodes what is there, with no length announced.)
TEST(VorbisDecodeStb, DecodesAFileCutShortAsFarAsLibsndfileDoes) {
  std::string whole = ReadBytes(std::string(build_paths::kDefaultContent) + "/release/music.ogg");
  ASSERT_FALSE(whole.empty());
  TempDir dir;
  WriteBytes("cut.ogg", whole.substr(0, whole.size() / 2));
  ExpectDecodedAlike("default music cut in half", "cut.ogg", Ending::kCutShort);
}

TEST(VorbisDecodeStb, RefusesWhatIsNoOggVorbis) {
  TempDir dir;
  WriteBytes("empty.ogg", "");
  std::string garbage(8192, '\0');
  unsigned state = 12345;
  for (char& byte : garbage) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  WriteBytes("garbage.ogg", garbage);
  ASSERT_TRUE(WriteSound("wave.ogg", kPcm16Wav, 44100, 2, 4410, [](long frame, int channel) {
    return Signal(frame, channel, 44100);
  }));
  for (const char* path : {"missing.ogg", "empty.ogg", "garbage.ogg", "wave.ogg"})
    EXPECT_TRUE(StbVorbisFile::Open(path) == nullptr) << path;
}

}  // namespace
