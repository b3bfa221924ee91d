#pragma once
// Ogg Vorbis files decoded with stb_vorbis, for the web build, which has no
// libsndfile. A StbVorbisFile gives what AudioDecoder.cpp takes from
// libsndfile for the track: the sample rate, the channel count, the length
// in frames the file announces, and the samples as floats, interleaved,
// read on from the start a block at a time, as sf_readf_float reads them.
// The web build reads its music through this class where AudioDecoder.cpp
// calls libsndfile (Ogg Vorbis files only); the native build compiles it
// for tests/music/VorbisDecodeStbTest.cpp, which compares it with
// libsndfile, and plays its music through libsndfile.
#include <cstdint>
#include <memory>

struct stb_vorbis;

class StbVorbisFile {
 public:
  // Null when the file is missing or holds no Ogg Vorbis stream that can be
  // decoded (its headers are checked here).
  static std::unique_ptr<StbVorbisFile> Open(const char* path);
  ~StbVorbisFile();
  StbVorbisFile(const StbVorbisFile&) = delete;
  StbVorbisFile& operator=(const StbVorbisFile&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The length the stream's last page announces, as libsndfile's frames; 0
  // when no page is found (the length is then not known up front). Of a
  // file cut short it is the last whole page's position, where libsndfile's
  // decode stops too (libsndfile announces no length then).
  int64_t Frames() const { return frames_; }

  // Decodes up to `frames` frames of Channels() samples each into samples;
  // returns how many it gave, fewer only at the stream's end (never beyond
  // Frames() when that is known), 0 past it or when the stream breaks off.
  int64_t ReadFrames(float* samples, int64_t frames);

 private:
  StbVorbisFile(stb_vorbis* stream, std::unique_ptr<char[]> arena);
  std::unique_ptr<char[]> arena_;  // all of the stream's memory; outlives it
  stb_vorbis* stream_;
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
  int64_t given_ = 0;  // frames read so far
};
