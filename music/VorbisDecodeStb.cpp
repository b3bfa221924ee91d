#include "music/VorbisDecodeStb.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

// stb_vorbis compiled into this file alone: files read through stdio, float
// samples only. Debian ships its stb_vorbis.c as stb_vorbis.h, the decoder
// itself included unless STB_VORBIS_HEADER_ONLY is defined.
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#include <stb_vorbis.h>

namespace {

// stb_vorbis counts the samples of one call in an int.
constexpr int64_t kMaxSamplesPerCall = INT_MAX;

// The arena stb_vorbis takes all its memory from: its error paths leave
// allocations behind (a broken setup header leaks its codebooks), an arena
// goes whole. Doubled from the first size while stb_vorbis finds it too
// small for the stream.
constexpr int kFirstArenaBytes = 256 * 1024;
constexpr int kMaxArenaBytes = 64 * 1024 * 1024;

}  // namespace

std::unique_ptr<StbVorbisFile> StbVorbisFile::Open(const char* path) {
  if (!path) return nullptr;
  for (int bytes = kFirstArenaBytes; bytes <= kMaxArenaBytes; bytes *= 2) {
    std::unique_ptr<char[]> arena(new (std::nothrow) char[bytes]);
    if (!arena) return nullptr;
    stb_vorbis_alloc alloc{arena.get(), bytes};
    int error = VORBIS__no_error;
    stb_vorbis* stream = stb_vorbis_open_filename(path, &error, &alloc);
    if (!stream && error == VORBIS_outofmem) continue;
    if (!stream) return nullptr;
    std::unique_ptr<StbVorbisFile> file(new StbVorbisFile(stream, std::move(arena)));
    stb_vorbis_info info = stb_vorbis_get_info(stream);
    if (info.channels <= 0 || info.sample_rate == 0 || info.sample_rate > static_cast<unsigned>(INT_MAX))
      return nullptr;
    file->rate_ = static_cast<int>(info.sample_rate);
    file->channels_ = info.channels;
    // Found by a look at the last page; the decode goes on from the start.
    file->frames_ = stb_vorbis_stream_length_in_samples(stream);
    return file;
  }
  return nullptr;
}

StbVorbisFile::StbVorbisFile(stb_vorbis* stream, std::unique_ptr<char[]> arena)
    : arena_(std::move(arena)), stream_(stream) {}

StbVorbisFile::~StbVorbisFile() { stb_vorbis_close(stream_); }

int64_t StbVorbisFile::ReadFrames(float* samples, int64_t frames) {
  // stb_vorbis trims a whole stream's last packet to its length itself, but
  // of a stream cut short it also gives the packets of the broken last page,
  // past the length announced; libsndfile stops at that length.
  if (frames_ > 0) frames = std::min(frames, frames_ - given_);
  int64_t done = 0;
  int64_t framesPerCall = kMaxSamplesPerCall / channels_;
  while (done < frames) {
    int64_t want = std::min(frames - done, framesPerCall);
    int got = stb_vorbis_get_samples_float_interleaved(stream_, channels_, samples + done * channels_,
                                                       static_cast<int>(want * channels_));
    if (got <= 0) break;
    done += got;
  }
  given_ += done;
  return done;
}
