#pragma once
// A sound file opened for reading from its start, as the music decoder
// (music/AudioDecoder.h) takes it: rate, channel count, announced length,
// and float samples read on a block at a time. Two readers stand behind it:
// libsndfile in the native build (WAV, FLAC, Ogg Vorbis, MP3, …) and
// stb_vorbis in the web build (Ogg Vorbis only).
#include <cstdint>
#include <memory>

class SoundFile {
 public:
  virtual ~SoundFile() = default;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  // The exact length in frames, or 0 when the file does not announce it
  // up front or announces only an estimate (MP3).
  virtual int64_t ExactFrames() const = 0;
  // Reads up to `frames` frames, Channels() samples each, interleaved;
  // returns how many it gave, 0 at the end or when the stream breaks off.
  virtual int64_t ReadFrames(float* samples, int64_t frames) = 0;
};

// Null when the file is missing or not a sound file the reader knows.
std::unique_ptr<SoundFile> OpenSoundFile(const char* path);
