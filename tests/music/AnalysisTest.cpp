// Decoding and the level and spectrum analysis, without any sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <vector>

#include "SoundFiles.h"
#include "support/TempDir.h"
#include "music/AudioDecoder.h"
#include "music/MusicAnalysis.h"
#include "resources/DataFileCache.h"

namespace {

// Synthetic sounds with known peaks and frequencies are written to a temporary folder or built in
// memory as DecodedAudio, then measured by the level and spectrum functions at a given frame. Both
// look at the frames before that position, so frame 0 reads as silence. Decoding happens on
// demand: asking for a level, a spectrum or EnsureDecoded drives it forward, and the samples must
// equal those of a file read in one go. The tests that switch on KeepDataFiles change state shared
// by the whole program and switch it off again.
DecodedAudio Decode(const std::string& path) {
  DecodedAudio audio;
  // ASSERT_TRUE would not compile in a function that returns a value, so after a failure the
  // caller goes on with whatever audio holds.
  EXPECT_TRUE(DecodeAudioFile(path.c_str(), kOutputRate, kOutputChannels, &audio)) << path;
  return audio;
}

// The file as libsndfile gives it read through in one go, spread over two
// channels as the decoder spreads it: what decoding on demand must equal.
std::vector<float> ReadStereo(const std::string& path) {
  // libsndfile wants this structure zeroed before a file is opened for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<float> stereo;
  if (!file) return stereo;
  std::vector<float> chunk(static_cast<size_t>(4096) * info.channels);
  sf_count_t got;
  // The call counts in frames, not samples, and gives 0 at the end. A mono file repeats its
  // channel, since min(1, 0) = 0; of three channels the first two are kept and the third is
  // dropped.
  while ((got = sf_readf_float(file, chunk.data(), 4096)) > 0)
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < 2; ++c) stereo.push_back(chunk[i * info.channels + std::min(c, info.channels - 1)]);
  sf_close(file);
  return stereo;
}

// Five seconds of two sines whose loudness grows with time, so that every
// moment reads differently.
void WriteSwell(const std::string& path, int format, int channels) {
  // The odd 123 frames make 220623, not a multiple of the 4096-frame chunk, so the last read is a
  // partial one.
  const long frames = 5 * 44100 + 123;
  ASSERT_TRUE(WriteSound(path, format, 44100, channels, frames, [&](long i, int c) {
    // The channels differ in pitch and loudness, so swapped sides would be noticed. 0.6 * i is
    // computed first and is already a double, which keeps i / frames from being cut to 0.
    return (0.1 + 0.6 * i / frames) * std::sin(i * (0.01 + 0.004 * c)) * (c == 1 ? 0.7 : 1.0);
  })) << path;
}

int PeakBin(const std::vector<float>& bins) {
  // Of equal bins the first one wins, and an empty list gives 0.
  return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

}  // namespace

struct LevelCase {
  int channels;
  double left, right;  // peak amplitudes; right is ignored for one channel
  int lowWord, highWord;
  int musicLevel;  // what MusicLevel(false) answers
};
std::ostream& operator<<(std::ostream& out, const LevelCase& c) {
  return out << c.channels << " channels " << c.left << " " << c.right;
}

class LevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTest, PeakOfEachChannelOn128Scale) {
  const LevelCase& c = GetParam();
  TempDir dir;
  // 441 Hz: every period of 100 frames holds the exact peak at frame 25.
  ASSERT_TRUE(WriteSound("level.wav", kFloatWav, 44100, c.channels, 44100, [&](long i, int ch) {
    return (ch == 0 ? c.left : c.right) * std::sin(2 * 3.14159265358979323846 * i / 100.0);
  }));
  DecodedAudio audio = Decode("level.wav");
  // The level packs two numbers into one word, left in the low 16 bits and right in the high 16.
  // Frame 22050 lies well inside the second of sound, so the level window is full.
  uint32_t level = LevelAt(audio, FrameAtMs(audio, 500));
  EXPECT_EQ(level & 0xFFFF, static_cast<uint32_t>(c.lowWord));
  EXPECT_EQ(level >> 16, static_cast<uint32_t>(c.highWord));
  EXPECT_EQ(MusicLevelAt(audio, FrameAtMs(audio, 500), false), c.musicLevel);
}

// The music level is the mean of both sides rounded down: (100 + 51) / 2 = 75.5 gives 75. Having
// that pair both ways round shows which side goes into which word. One channel fills both words.
INSTANTIATE_TEST_SUITE_P(Levels, LevelTest,
                         ::testing::Values(LevelCase{2, 1.0, 1.0, 128, 128, 128}, LevelCase{2, 0.5, 0.5, 64, 64, 64},
                                           LevelCase{2, 100 / 128.0, 51 / 128.0, 100, 51, 75},
                                           LevelCase{2, 51 / 128.0, 100 / 128.0, 51, 100, 75},
                                           LevelCase{1, 90 / 128.0, 0, 90, 90, 90}));

TEST(LevelWindow, OnlyTheLast20MsBeforeThePositionCount) {
  // Half scale for the first 500 ms, then silence.
  std::vector<float> samples(44100 * 2, 0.0f);
  // i / 2 is the frame, so both channels get the same value and the sign flips from frame to
  // frame. Even a very short window therefore finds the peak of 0.5, which is 64.
  for (int i = 0; i < 22050 * 2; ++i) samples[i] = (i / 2) % 2 ? -0.5f : 0.5f;
  DecodedAudio audio = DecodedAudio::FromSamples(44100, 2, 2, samples);
  struct {
    int ms;
    uint32_t level;
  } cases[] = {{0, 0}, {10, 64}, {500, 64}, {510, 64}, {525, 0}, {2000, 0}};
  // At 0 ms nothing lies before the position, and at 10 ms the half-filled window is enough. At
  // 510 ms the window from 490 still reaches the sound; at 525 ms it starts at 505 and finds
  // silence. 2000 ms is past the end of the one-second clip and must read 0.
  for (const auto& c : cases) EXPECT_EQ(LevelAt(audio, FrameAtMs(audio, c.ms)) & 0xFFFF, c.level) << c.ms << " ms";
}

struct SpectrumCase {
  int fftSize;
  int bin;
};
std::ostream& operator<<(std::ostream& out, const SpectrumCase& c) {
  return out << "bin " << c.bin << " of " << c.fftSize;
}

class SpectrumTest : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(SpectrumTest, FullScaleSineReadsOneInItsBin) {
  const SpectrumCase& c = GetParam();
  std::vector<float> samples;
  for (int i = 0; i < 8192; ++i) {
    float s = static_cast<float>(BinSine(1.0, c.bin, c.fftSize, i / 44100.0));
    samples.push_back(s);
    samples.push_back(s);
  }
  DecodedAudio audio = DecodedAudio::FromSamples(44100, 2, 2, samples);
  std::vector<float> bins(c.fftSize / 2, -1.0f);
  // Frame 6000 leaves room for the longest window, 2048 frames, inside the 8192 written, so no
  // silence dilutes the sine.
  ASSERT_EQ(SpectrumAt(audio, 6000, c.fftSize, bins.data(), c.fftSize / 2), c.fftSize / 2);
  EXPECT_EQ(PeakBin(bins), c.bin);
  EXPECT_NEAR(bins[c.bin], 1.0f, 0.02f);
  for (int k = 0; k < c.fftSize / 2; ++k) {
    // The direct neighbours are exempt, because a window function applied before the transform
    // spreads a sine into the bins beside it.
    if (std::abs(k - c.bin) <= 1) continue;
    ASSERT_LT(bins[k], 0.01f) << "bin " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Bins, SpectrumTest,
                         ::testing::Values(SpectrumCase{512, 10}, SpectrumCase{512, 100}, SpectrumCase{1024, 20},
                                           SpectrumCase{2048, 700}));

TEST(Spectrum, WritesNoMoreThanAskedAndSilenceBeforeTheStart) {
  DecodedAudio audio = DecodedAudio::FromSamples(44100, 2, 0, std::vector<float>(44100 * 2, 0.25f));
  // Magnitudes cannot be negative, so a slot still at −1 has not been written.
  std::vector<float> bins(300, -1.0f);
  // A transform of 2048 has 1024 bins to give, but the room offered limits the result to 100, and
  // slot 100 has to stay as it was.
  EXPECT_EQ(SpectrumAt(audio, 44100, 2048, bins.data(), 100), 100);
  EXPECT_NEAR(bins[0], 0.25f, 0.001f);  // a constant reads its value in bin 0
  EXPECT_EQ(bins[100], -1.0f);
  // Before the first frame everything is silence.
  EXPECT_EQ(SpectrumAt(audio, 0, 512, bins.data(), 256), 256);
  EXPECT_EQ(*std::max_element(bins.begin(), bins.begin() + 256), 0.0f);
  EXPECT_EQ(SpectrumAt(audio, 0, 500, bins.data(), 256), 0);  // not a power of two
}

TEST(Spectrum, QueryFillsExactlyTheCountAskedFor) {
  std::vector<float> samples;
  for (int i = 0; i < 8192; ++i) {
    float s = static_cast<float>(BinSine(1.0, 1000, 2048, i / 44100.0));
    samples.push_back(s);
    samples.push_back(s);
  }
  DecodedAudio audio = DecodedAudio::FromSamples(44100, 2, 2, samples);
  struct {
    int count;
    // The sine sits on bin 1000 of a 2048 transform. For 256 bins a transform of 512 is used,
    // where it moves to 1000 × 512 / 2048 = 250; for 512 bins it is at 500. The first 100 bins end
    // below it. For 1500 bins the transform stays at 2048, so the peak is back at 1000.
    int peak;  // -1: no sine among the bins asked for
  } cases[] = {{100, -1}, {256, 250}, {512, 500}, {1500, 1000}};
  for (const auto& c : cases) {
    std::vector<float> bins(2000, -1.0f);
    MusicSpectrumAt(audio, 8000, c.count, bins.data());
    auto end = bins.begin() + c.count;
    // The slots started at −1, so a minimum of 0 or more proves that each one asked for was
    // filled, and the next check that the filling stopped there.
    EXPECT_GE(*std::min_element(bins.begin(), end), 0.0f) << c.count;
    EXPECT_EQ(bins[c.count], -1.0f) << c.count;
    if (c.peak < 0) {
      EXPECT_LT(*std::max_element(bins.begin(), end), 0.01f) << c.count;
    } else {
      EXPECT_EQ(std::max_element(bins.begin(), end) - bins.begin(), c.peak) << c.count;
      EXPECT_NEAR(bins[c.peak], 1.0f, 0.02f) << c.count;
    }
    // A 2048 transform ends at bin 1023; what is asked for beyond that is filled with zeros.
    if (c.count > 1024) {
      EXPECT_EQ(*std::max_element(bins.begin() + 1024, end), 0.0f);
    }
  }
}

struct FormatCase {
  const char* name;
  int format;
  int rate;
  int channels;
  // The share of 44100 frames by which the length may be off. Lossless formats must hit it
  // exactly, while 0.1 allows the MP3 4410 frames for the padding its encoder adds.
  double tolerance;
};
std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name; }

class DecodeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeTest, ConvertsToTheOutputRateAndChannels) {
  const FormatCase& c = GetParam();
  TempDir dir;
  const long frames = c.rate;  // one second
  // Time is counted in seconds at the file's own rate, so the tone keeps its pitch of about 861 Hz
  // whatever the rate. After conversion to 44100 it must land on bin 10 of 512; samples passed on
  // without conversion would shift it.
  if (!WriteSound(c.name, c.format, c.rate, c.channels, frames,
                  [&](long i, int) { return BinSine(0.5, 10, 512, static_cast<double>(i) / c.rate); }))
    GTEST_SKIP() << "libsndfile cannot write " << c.name;
  DecodedAudio audio = Decode(c.name);
  EXPECT_EQ(audio.rate, 44100);
  EXPECT_EQ(audio.channels, 2);
  EXPECT_EQ(audio.sourceChannels, c.channels);
  EXPECT_NEAR(static_cast<double>(audio.Frames()), 44100.0, c.tolerance * 44100);
  std::vector<float> bins(256);
  SpectrumAt(audio, 30000, 512, bins.data(), 256);
  EXPECT_EQ(PeakBin(bins), 10);
  EXPECT_NEAR(bins[10], 0.5f, 0.03f);
  // The argument is a number of frames, so reading frame 30000 takes 30001. Samples are
  // interleaved, which puts its left and right values at 60000 and 60001.
  audio.EnsureDecoded(30001);
  EXPECT_NEAR(audio.Samples()[2 * 30000], audio.Samples()[2 * 30000 + 1], 1e-6);  // same on both sides
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeTest,
    ::testing::Values(FormatCase{"pcm16.wav", kPcm16Wav, 44100, 2, 0}, FormatCase{"mono.wav", kPcm16Wav, 44100, 1, 0},
                      FormatCase{"low.wav", kFloatWav, 22050, 1, 0}, FormatCase{"high.wav", kFloatWav, 48000, 2, 0},
                      FormatCase{"odd.wav", kFloatWav, 32000, 2, 0},
                      FormatCase{"sound.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 0},
                      FormatCase{"sound.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.01},
                      FormatCase{"sound.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 0.1}));

TEST(Decode, BackslashStandsForSlash) {
  TempDir dir;
  ASSERT_TRUE(WriteSound("tune.wav", kPcm16Wav, 44100, 1, 100, [](long, int) { return 0.5; }));
  // Writing this text file first puts the music folder in place, since opening a sound file for
  // writing does not create folders.
  dir.Write("music/readme.txt", "");
  ASSERT_TRUE(WriteSound("music/tune.wav", kPcm16Wav, 44100, 1, 100, [](long, int) { return 0.5; }));
  DecodedAudio audio;
  EXPECT_TRUE(DecodeAudioFile("music\\tune.wav", 44100, 2, &audio));
  EXPECT_EQ(audio.Frames(), 100);
}

TEST(Decode, RefusesWhatIsNoSound) {
  TempDir dir;
  dir.Write("text.wav", "this is not a sound file at all, just some text");
  ASSERT_TRUE(WriteSound("empty.wav", kPcm16Wav, 44100, 2, 0, [](long, int) { return 0.0; }));
  // Four refusals with different causes: no file, a file of the wrong kind, a proper header with
  // no frames behind it, and a directory.
  for (const char* path : {"missing.wav", "text.wav", "empty.wav", "."}) {
    DecodedAudio audio;
    EXPECT_FALSE(DecodeAudioFile(path, 44100, 2, &audio)) << path;
  }
  DecodedAudio audio;
  EXPECT_FALSE(DecodeAudioFile(nullptr, 44100, 2, &audio));
}

// While the data files are kept, the music decoded once is handed out again
// until its file changes; with keeping off every call decodes anew.
TEST(Decode, KeptMusicIsDecodedOncePerVersion) {
  TempDir dir;
  ASSERT_TRUE(WriteSound("tune.wav", kPcm16Wav, 44100, 1, 100, [](long, int) { return 0.5; }));
  auto off1 = DecodeAudioFileShared("tune.wav", 44100, 2);
  auto off2 = DecodeAudioFileShared("tune.wav", 44100, 2);
  ASSERT_TRUE(off1 && off2);
  // Both pointers are still held, so the second object cannot have been given the first one's
  // address and the comparison is meaningful. The same goes for first and changed below.
  EXPECT_NE(off1, off2);

  KeepDataFiles(true);
  auto first = DecodeAudioFileShared("tune.wav", 44100, 2);
  EXPECT_EQ(DecodeAudioFileShared("tune.wav", 44100, 2), first);
  // Length and loudness both change under the same name, so the frame count below tells the new
  // version from the old.
  ASSERT_TRUE(WriteSound("tune.wav", kPcm16Wav, 44100, 1, 200, [](long, int) { return 0.25; }));
  auto changed = DecodeAudioFileShared("tune.wav", 44100, 2);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed, first);
  EXPECT_EQ(changed->Frames(), 200);
  KeepDataFiles(false);
}

struct OnDemandCase {
  const char* name;
  int format;
  int channels;
};
std::ostream& operator<<(std::ostream& out, const OnDemandCase& c) { return out << c.name; }

class OnDemandTest : public ::testing::TestWithParam<OnDemandCase> {};

TEST_P(OnDemandTest, GivesTheSamplesOfAWholeDecodeAtEveryFrame) {
  const OnDemandCase& c = GetParam();
  TempDir dir;
  WriteSwell(c.name, c.format, c.channels);
  std::vector<float> whole = ReadStereo(c.name);
  DecodedAudio audio = Decode(c.name);
  // The whole length is known before the decode has gone far.
  ASSERT_EQ(audio.Frames() * 2, static_cast<int64_t>(whole.size()));
  // Opening must not decode the file through: less than a tenth may be done while the full length
  // is already known.
  EXPECT_LT(audio.DecodedFrames(), audio.Frames() / 10);
  // Uneven steps, within one block of the decoder and across many.
  int64_t end = 0;
  // The steps run 1, 20, 77, 248, 761 and so on, tripling roughly each time, so a request may end
  // anywhere in a decoder block. The last one is cut to the file's end.
  for (int64_t step = 1; end < audio.Frames(); step = step * 3 + 17) {
    int64_t next = std::min(end + step, audio.Frames());
    audio.EnsureDecoded(next);
    // The decoder may run ahead of the request, as it works in blocks, but must not fall behind
    // it.
    ASSERT_GE(audio.DecodedFrames(), next);
    for (int64_t i = end * 2; i < next * 2; ++i) ASSERT_EQ(audio.Samples()[i], whole[i]) << "sample " << i;
    end = next;
  }
  EXPECT_EQ(audio.DecodedFrames(), audio.Frames());
}

INSTANTIATE_TEST_SUITE_P(Formats, OnDemandTest,
                         ::testing::Values(OnDemandCase{"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
                                           OnDemandCase{"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1},
                                           OnDemandCase{"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
                                           OnDemandCase{"three.wav", kFloatWav, 3}));

TEST(OnDemand, AReadFarAheadDecodesUpToThereAndMatchesAWholeDecode) {
  TempDir dir;
  WriteSwell("tune.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2);
  DecodedAudio whole = DecodedAudio::FromSamples(44100, 2, 2, ReadStereo("tune.ogg"));
  DecodedAudio audio = Decode("tune.ogg");
  ASSERT_EQ(audio.Frames(), whole.Frames());
  // The first position jumps almost to the end, the second goes back to a part already passed, and
  // the third finishes the file.
  for (int64_t frame : {audio.Frames() - 1000, int64_t{44100}, audio.Frames()}) {
    EXPECT_EQ(LevelAt(audio, frame), LevelAt(whole, frame)) << frame;
    EXPECT_GE(audio.DecodedFrames(), frame);
    std::vector<float> bins(1024), wholeBins(1024);
    SpectrumAt(audio, frame, 2048, bins.data(), 1024);
    SpectrumAt(whole, frame, 2048, wholeBins.data(), 1024);
    // The bins must be equal to the last bit, which holds only if both decodes hold the same
    // samples.
    EXPECT_EQ(bins, wholeBins) << frame;
  }
  // This guards against comparing silence with silence: near the end the left sine has reached
  // almost 0.7, about 89 on the 128 scale.
  EXPECT_GT(LevelAt(whole, whole.Frames() - 1000) & 0xFFFF, 80u);
}

// A FLAC file announces its length up front; cut short, or broken midway,
// it gives less. The frames it does not give are silence.
TEST(OnDemand, AFileThatBreaksOffReadsSilencePastTheBreak) {
  TempDir dir;
  ASSERT_TRUE(WriteSound("cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 2 * 44100,
                         [](long i, int) { return 0.5 * std::sin(2 * 3.14159265358979323846 * i / 100.0); }));
  // The steady tone packs evenly, so half the bytes hold about one second of the two. The probes
  // at 300 ms and from 1500 ms on keep well clear of the break.
  std::filesystem::resize_file("cut.flac", std::filesystem::file_size("cut.flac") / 2);
  DecodedAudio audio = Decode("cut.flac");
  EXPECT_EQ(audio.Frames(), 2 * 44100);
  EXPECT_EQ(LevelAt(audio, FrameAtMs(audio, 300)), 64u | 64u << 16);
  EXPECT_EQ(LevelAt(audio, audio.Frames()), 0u);
  audio.EnsureDecoded(audio.Frames());
  // The silence put in for missing frames counts as decoded, so code waiting for the decode to
  // reach the full length still gets there.
  EXPECT_EQ(audio.DecodedFrames(), audio.Frames());
  const float* samples = audio.Samples();
  EXPECT_TRUE(std::all_of(samples + 2 * FrameAtMs(audio, 1500), samples + 2 * audio.Frames(),
                          [](float s) { return s == 0.0f; }));
}

// A reload meets the music where the last run left its decode, and goes on.
TEST(OnDemand, KeptMusicGoesOnFromWhereItsDecodeStands) {
  TempDir dir;
  WriteSwell("tune.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2);
  std::vector<float> whole = ReadStereo("tune.ogg");
  KeepDataFiles(true);
  auto first = DecodeAudioFileShared("tune.ogg", 44100, 2);
  ASSERT_TRUE(first);
  first->EnsureDecoded(44100);
  auto again = DecodeAudioFileShared("tune.ogg", 44100, 2);
  EXPECT_EQ(again, first);
  EXPECT_GE(again->DecodedFrames(), 44100);
  EXPECT_LT(again->DecodedFrames(), again->Frames());
  again->EnsureDecoded(again->Frames());
  // Keeping is switched off before the last checks; again shares ownership of the decoded music,
  // so its samples stay valid.
  KeepDataFiles(false);
  // The lengths must agree before the comparison, because std::equal reads as many samples as
  // whole has without knowing where the decoded ones end.
  ASSERT_EQ(again->Frames() * 2, static_cast<int64_t>(whole.size()));
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), again->Samples()));
}
