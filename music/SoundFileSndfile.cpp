// The native build's sound files, read with libsndfile.
#include <sndfile.h>

#include "music/SoundFile.h"

namespace {

class SndfileSoundFile : public SoundFile {
 public:
  SndfileSoundFile(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
  ~SndfileSoundFile() override { sf_close(file_); }
  int Rate() const override { return info_.samplerate; }
  int Channels() const override { return info_.channels; }
  int64_t ExactFrames() const override {
    // SF_COUNT_MAX stands for a length not known; MP3's may be an estimate.
    bool mp3 = (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    return info_.frames > 0 && info_.frames < SF_COUNT_MAX && !mp3 ? info_.frames : 0;
  }
  int64_t ReadFrames(float* samples, int64_t frames) override {
    sf_count_t got = sf_readf_float(file_, samples, frames);
    return got > 0 ? got : 0;
  }

 private:
  SNDFILE* file_;
  SF_INFO info_;
};

}  // namespace

std::unique_ptr<SoundFile> OpenSoundFile(const char* path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (!file) return nullptr;
  return std::make_unique<SndfileSoundFile>(file, info);
}
