/*
 * Serves archive bytes from a file or a memory buffer, each source keeping its own position that
 * reads advance and seeks set.
 */
#include "archive/ByteSource.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"

FileSource::FileSource(const char* path) {
  file_ = std::fopen(path, "rb");
  if (!file_) return;
  // Without a size the file counts as not open.
  if (!RegularFileSize(file_, &size_)) Close();
}

FileSource::~FileSource() { Close(); }

void FileSource::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

size_t FileSource::Read(void* destination, size_t n) {
  if (!file_ || n == 0) return 0;
  size_t got = std::fread(destination, 1, n, file_);
  position_ += got;
  return got;
}

bool FileSource::Seek(uint64_t position) {
  // A larger value could turn negative as a signed off_t.
  if (!file_ || position > static_cast<uint64_t>(INT64_MAX)) return false;
  if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) return false;
  position_ = position;
  return true;
}

size_t MemorySource::Read(void* destination, size_t n) {
  // Seek accepts positions past the end: at 12 of 10 bytes, the subtraction below would wrap to a
  // huge count.
  if (position_ >= size_) return 0;
  size_t got = std::min<uint64_t>(n, size_ - position_);
  if (got) std::memcpy(destination, data_ + position_, got);
  position_ += got;
  return got;
}

bool MemorySource::Seek(uint64_t position) {
  position_ = position;
  return true;
}
