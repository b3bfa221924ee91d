#include "music/AudioDecoder.h"
#include "music/SoundFile.h"
#include "platform/Memory.h"
#include "platform/Numbers.h"
#include "resources/DataFileCache.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <string>

namespace {

// Zero crossings of the sinc kernel on each side, at the cut-off frequency.
constexpr int kZeroCrossings = 16;
// Resampling ratios with more distinct phases than this share the nearest one.
constexpr int64_t kMaxPhases = 4096;

double Blackman(double x) {  // x in [-1, 1]
  return 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
}

double Sinc(double x) {
  return x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
}

// Resamples every channel of interleaved audio in place of the old samples.
void ResampleInterleaved(std::vector<float>& samples, int channels, int fromRate, int toRate) {
  int64_t frames = static_cast<int64_t>(samples.size()) / channels;
  std::vector<float> channel(static_cast<size_t>(frames));
  std::vector<float> out;
  for (int c = 0; c < channels; ++c) {
    for (int64_t i = 0; i < frames; ++i) channel[i] = samples[i * channels + c];
    std::vector<float> resampled = ResampleChannel(channel.data(), frames, fromRate, toRate);
    if (c == 0) out.assign(resampled.size() * channels, 0.0f);
    for (size_t i = 0; i < resampled.size(); ++i) out[i * channels + c] = resampled[i];
  }
  samples.swap(out);
}

}  // namespace

std::vector<float> ResampleChannel(const float* samples, int64_t count, int fromRate, int toRate) {
  if (fromRate == toRate || count <= 0 || fromRate <= 0 || toRate <= 0)
    return std::vector<float>(samples, samples + std::max<int64_t>(count, 0));
  int64_t divisor = std::gcd(fromRate, toRate);
  int64_t up = toRate / divisor;    // output n sits at input n × down / up
  int64_t down = fromRate / divisor;
  // Cut off just below the lower of the two Nyquist frequencies.
  double cutoff = 0.97 * std::min(1.0, static_cast<double>(toRate) / fromRate);
  int half = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
  int taps = 2 * half;
  int64_t phases = std::min(up, kMaxPhases);

  // Tap j of a phase weighs input sample i0 - half + 1 + j, at distance
  // phase/phases + half - 1 - j from the output's position; every phase is
  // normalised to unit gain so that DC passes unchanged.
  std::vector<float> table(static_cast<size_t>(phases * taps));
  for (int64_t p = 0; p < phases; ++p) {
    double fraction = static_cast<double>(p) / phases;
    double sum = 0;
    for (int j = 0; j < taps; ++j) {
      double d = fraction + half - 1 - j;
      double w = cutoff * Sinc(cutoff * d) * Blackman(d / half);
      table[p * taps + j] = static_cast<float>(w);
      sum += w;
    }
    for (int j = 0; j < taps; ++j) table[p * taps + j] = static_cast<float>(table[p * taps + j] / sum);
  }

  int64_t outCount = (count * up + down - 1) / down;
  std::vector<float> out(static_cast<size_t>(outCount));
  for (int64_t n = 0; n < outCount; ++n) {
    int64_t position = n * down;
    int64_t i0 = position / up;
    int64_t phase = (position % up) * phases / up;
    const float* kernel = &table[phase * taps];
    int64_t first = i0 - half + 1;
    int j0 = static_cast<int>(std::max<int64_t>(0, -first));
    int j1 = static_cast<int>(std::min<int64_t>(taps, count - first));
    // Four running sums let the compiler keep several products in flight.
    float acc[4] = {0, 0, 0, 0};
    int j = j0;
    for (; j + 4 <= j1; j += 4)
      for (int k = 0; k < 4; ++k) acc[k] += kernel[j + k] * samples[first + j + k];
    for (; j < j1; ++j) acc[0] += kernel[j] * samples[first + j];
    out[n] = (acc[0] + acc[1]) + (acc[2] + acc[3]);
  }
  return out;
}

namespace {

// Frames read from the file at a time, in the same steps whether a file is
// decoded whole or on demand.
constexpr int kDecodeChunkFrames = 4096;

// The file's channels mapped straight onto the output's: a mono file on
// both, of more than the output has the first ones.
void MapChannels(const float* from, int fromChannels, int64_t frames, float* to, int toChannels) {
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < toChannels; ++c) *to++ = from[i * fromChannels + std::min(c, fromChannels - 1)];
}

// Whether the file can be decoded on demand: it announces its exact length
// and needs no resampling.
bool DecodesOnDemand(const SoundFile& file, int rate) {
  return file.Rate() == rate && file.ExactFrames() > 0;
}

// Decodes the whole file at once, resampled to rate; empty when it gives
// no frame.
std::vector<float> DecodeWhole(SoundFile& file, int rate, int channels) {
  int64_t maxFrames = static_cast<int64_t>(kMaxDecodedSeconds) * file.Rate();
  std::vector<float> samples;
  if (file.ExactFrames() > 0) {
    samples.reserve(static_cast<size_t>(std::min<int64_t>(file.ExactFrames(), maxFrames) * channels));
    AdviseLargePages(samples.data(), samples.capacity() * sizeof(float));
  }
  std::vector<float> chunk(static_cast<size_t>(kDecodeChunkFrames) * file.Channels());
  int64_t frames = 0;
  while (frames < maxFrames) {
    int64_t got = file.ReadFrames(chunk.data(), kDecodeChunkFrames);
    if (got <= 0) break;
    got = std::min<int64_t>(got, maxFrames - frames);
    size_t base = samples.size();
    samples.resize(base + static_cast<size_t>(got) * channels);
    MapChannels(chunk.data(), file.Channels(), got, samples.data() + base, channels);
    frames += got;
  }
  if (frames > 0 && file.Rate() != rate) ResampleInterleaved(samples, channels, file.Rate(), rate);
  return samples;
}

}  // namespace

struct DecodedAudio::Decoder {
  std::unique_ptr<SoundFile> file;  // null once it gave its last frame
  std::vector<float> chunk;
};

DecodedAudio::DecodedAudio() = default;
DecodedAudio::~DecodedAudio() = default;

DecodedAudio::DecodedAudio(DecodedAudio&& other) noexcept { *this = std::move(other); }

DecodedAudio& DecodedAudio::operator=(DecodedAudio&& other) noexcept {
  if (this == &other) return *this;
  rate = other.rate;
  channels = other.channels;
  sourceChannels = other.sourceChannels;
  samples_ = std::move(other.samples_);
  frames_ = other.frames_;
  decoded_.store(other.decoded_.load(std::memory_order_acquire), std::memory_order_release);
  decoder_ = std::move(other.decoder_);
  other.frames_ = 0;
  other.decoded_.store(0, std::memory_order_release);
  return *this;
}

DecodedAudio DecodedAudio::FromSamples(int rate, int channels, int sourceChannels, const std::vector<float>& samples) {
  DecodedAudio audio;
  audio.rate = rate;
  audio.channels = channels;
  audio.sourceChannels = sourceChannels;
  audio.frames_ = channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  audio.samples_.reset(new float[samples.size()]);
  std::copy(samples.begin(), samples.end(), audio.samples_.get());
  audio.decoded_.store(audio.frames_, std::memory_order_release);
  return audio;
}

int64_t DecodedAudio::ReadFile(int64_t frameEnd) const {
  int64_t done = decoded_.load(std::memory_order_relaxed);  // this thread is its only writer
  float* samples = samples_.get();
  while (done < frameEnd && decoder_->file) {
    int64_t got = decoder_->file->ReadFrames(decoder_->chunk.data(), kDecodeChunkFrames);
    if (got <= 0) {
      decoder_->file.reset();
      break;
    }
    got = std::min<int64_t>(got, frames_ - done);
    MapChannels(decoder_->chunk.data(), decoder_->file->Channels(), got, samples + done * channels, channels);
    done += got;
    decoded_.store(done, std::memory_order_release);
  }
  if (done == frames_) decoder_.reset();  // closes the file
  return done;
}

void DecodedAudio::EnsureDecoded(int64_t frameEnd) const {
  frameEnd = std::min(frameEnd, frames_);
  if (decoded_.load(std::memory_order_relaxed) >= frameEnd) return;
  int64_t done = ReadFile(frameEnd);
  if (done < frameEnd) {
    // The file gave less than it announced: silence from where it stopped.
    std::fill(samples_.get() + done * channels, samples_.get() + frameEnd * channels, 0.0f);
    decoded_.store(frameEnd, std::memory_order_release);
    if (frameEnd == frames_) decoder_.reset();
  }
}

bool DecodeAudioFile(const char* path, int rate, int channels, DecodedAudio* out) {
  if (!path || !out || rate <= 0 || channels <= 0) return false;
  std::string diskPath(path);
  std::replace(diskPath.begin(), diskPath.end(), '\\', '/');

  *out = DecodedAudio();
  std::unique_ptr<SoundFile> file = OpenSoundFile(diskPath.c_str());
  if (!file || file->Channels() <= 0 || file->Rate() <= 0) return false;
  const int fileChannels = file->Channels();
  out->rate = rate;
  out->channels = channels;
  out->sourceChannels = fileChannels;
  bool ok = false;
  try {
    if (DecodesOnDemand(*file, rate)) {
      int64_t maxFrames = static_cast<int64_t>(kMaxDecodedSeconds) * rate;
      out->frames_ = std::min<int64_t>(file->ExactFrames(), maxFrames);
      // Left uninitialised: a page is touched only when its frames are decoded.
      size_t count = static_cast<size_t>(out->frames_) * channels;
      out->samples_.reset(new float[count]);
      AdviseLargePages(out->samples_.get(), count * sizeof(float));
      out->decoder_.reset(new DecodedAudio::Decoder());
      out->decoder_->file = std::move(file);  // the decoder owns it now
      out->decoder_->chunk.resize(static_cast<size_t>(kDecodeChunkFrames) * fileChannels);
      // A file that gives not even its first frame is no sound file.
      ok = out->ReadFile(1) > 0;
    } else {
      std::vector<float> samples = DecodeWhole(*file, rate, channels);
      if (!samples.empty()) {
        DecodedAudio whole = DecodedAudio::FromSamples(rate, channels, fileChannels, samples);
        *out = std::move(whole);
        ok = true;
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) *out = DecodedAudio();
  return ok;
}

namespace {

// The decoded music kept while the data files are kept: a few files at most,
// the one used last at the front (each can take tens of megabytes).
constexpr size_t kKeptMusicFiles = 2;

struct KeptMusic {
  std::string path;
  int rate;
  int channels;
  FileStamp stamp;
  std::shared_ptr<const DecodedAudio> audio;
};
std::vector<KeptMusic> keptMusic;

void ForgetKeptMusic() { keptMusic.clear(); }

}  // namespace

std::shared_ptr<const DecodedAudio> DecodeAudioFileShared(const char* path, int rate, int channels) {
  if (!path) return nullptr;
  std::string diskPath(path);
  std::replace(diskPath.begin(), diskPath.end(), '\\', '/');
  FileStamp stamp;
  bool keep = KeepingDataFiles() && ReadFileStamp(diskPath, &stamp);
  if (keep) {
    for (size_t i = 0; i < keptMusic.size(); ++i) {
      const KeptMusic& kept = keptMusic[i];
      if (kept.path != diskPath || kept.rate != rate || kept.channels != channels) continue;
      if (kept.stamp != stamp) {
        keptMusic.erase(keptMusic.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
      std::rotate(keptMusic.begin(), keptMusic.begin() + static_cast<std::ptrdiff_t>(i),
                  keptMusic.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return keptMusic.front().audio;
    }
  }
  auto audio = std::make_shared<DecodedAudio>();
  if (!DecodeAudioFile(path, rate, channels, audio.get())) return nullptr;
  if (keep) {
    OnForgetDataFiles(ForgetKeptMusic);
    keptMusic.insert(keptMusic.begin(), KeptMusic{diskPath, rate, channels, stamp, audio});
    if (keptMusic.size() > kKeptMusicFiles) keptMusic.resize(kKeptMusicFiles);
  }
  return audio;
}
