#pragma once
// Decoding of music into the output format: float samples, interleaved, at
// the output rate and channel count. A file is decoded from its start on
// demand, only as far as it is read: a run that hears the first seconds of
// a long track decodes only those.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// Music in the output format, decoded as far as asked. Its length is known
// from the start. Decoding happens only on the thread that opens and reads
// the music (the main thread); another thread (the sound device's) may read
// the frames below DecodedFrames() and nothing beyond.
class DecodedAudio {
 public:
  int rate = 0;
  int channels = 0;
  int sourceChannels = 0;  // the file's own channel count (1 = mono)

  DecodedAudio();
  ~DecodedAudio();  // closes the file if its decode never finished
  DecodedAudio(DecodedAudio&& other) noexcept;
  DecodedAudio& operator=(DecodedAudio&& other) noexcept;

  // Audio decoded already: samples holds frames × channels, interleaved.
  static DecodedAudio FromSamples(int rate, int channels, int sourceChannels, const std::vector<float>& samples);

  // The whole track's length in frames.
  int64_t Frames() const { return frames_; }
  // Decodes on until every frame below frameEnd (at most Frames()) can be
  // read. Frames the file fails to give (it ends early or breaks off) read
  // as silence. Main thread only.
  void EnsureDecoded(int64_t frameEnd) const;
  // How many frames from the start can be read now, from any thread.
  int64_t DecodedFrames() const { return decoded_.load(std::memory_order_acquire); }
  // frames × channels samples, interleaved; only those of the frames below
  // DecodedFrames() hold music.
  const float* Samples() const { return samples_.get(); }

 private:
  friend bool DecodeAudioFile(const char* path, int rate, int channels, DecodedAudio* out);
  struct Decoder;  // the open file
  // Decodes chunks from the file until frameEnd or the file's end; returns
  // how many frames are decoded then.
  int64_t ReadFile(int64_t frameEnd) const;

  std::unique_ptr<float[]> samples_;  // allocated whole, filled as decoded
  int64_t frames_ = 0;
  // Written by the main thread after the samples below it (release).
  mutable std::atomic<int64_t> decoded_{0};
  mutable std::unique_ptr<Decoder> decoder_;  // null once decoded to the end
};

// Opens a sound file (WAV, FLAC, Ogg Vorbis, MP3 and whatever else the
// installed libsndfile reads) for decoding on demand; its first block is
// decoded at once. The path is taken relative to the current directory, "\"
// standing for "/". A mono file is spread over both output channels; of a
// file with more than two channels the first two are kept. Files longer
// than kMaxDecodedSeconds are cut there. The length is the one the file
// announces: frames it gives beyond that are left out. A file whose length
// is not known up front (or only estimated, as MP3's), or whose rate is not
// the output rate, is decoded whole here. False when the file is missing,
// unreadable or empty.
constexpr int kMaxDecodedSeconds = 30 * 60;
bool DecodeAudioFile(const char* path, int rate, int channels, DecodedAudio* out);

// Band-limited resampling of one channel (windowed sinc), from fromRate to
// toRate. Returns ceil(count × toRate / fromRate) samples.
std::vector<float> ResampleChannel(const float* samples, int64_t count, int fromRate, int toRate);

// DecodeAudioFile into a shared result whose samples never change once
// decoded. While the data files are kept (resources/DataFileCache.h) the
// last opened files stay, each under its path, rate, channel count and the
// file's size and modification time; a file met again unchanged is not
// opened again, and its decode goes on from where it stands. Null on failure.
std::shared_ptr<const DecodedAudio> DecodeAudioFileShared(const char* path, int rate, int channels);
