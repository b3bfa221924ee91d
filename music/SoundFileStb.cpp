// The web build's sound files: Ogg Vorbis read with stb_vorbis.
#include "music/SoundFile.h"
#include "music/VorbisDecodeStb.h"

namespace {

// Forwards to the StbVorbisFile it owns, so the decoder and its read position live exactly as long
// as this object.
class StbSoundFile : public SoundFile {
 public:
  explicit StbSoundFile(std::unique_ptr<StbVorbisFile> file) : file_(std::move(file)) {}
  int Rate() const override { return file_->Rate(); }
  int Channels() const override { return file_->Channels(); }
  // An unknown length is already 0 here, as ExactFrames wants it.
  int64_t ExactFrames() const override { return file_->Frames(); }
  int64_t ReadFrames(float* samples, int64_t frames) override { return file_->ReadFrames(samples, frames); }

 private:
  std::unique_ptr<StbVorbisFile> file_;
};

}  // namespace

std::unique_ptr<SoundFile> OpenSoundFile(const char* path) {
  std::unique_ptr<StbVorbisFile> file = StbVorbisFile::Open(path);
  // Stopping here keeps file_ non-null, which the methods rely on when they use it unchecked.
  if (!file) return nullptr;
  return std::make_unique<StbSoundFile>(std::move(file));
}
