#pragma once
// Where an archive's bytes come from: a file on disk or a buffer in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes at the current position; returns the count read.
  virtual size_t Read(void* destination, size_t n) = 0;
  // Moves to an absolute position; false when it cannot.
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  // The total size, taken when the source is opened.
  virtual uint64_t Size() const = 0;
};

class FileSource : public ByteSource {
 public:
  // Opens the file for reading; IsOpen tells whether that worked.
  explicit FileSource(const char* path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  void Close();
  size_t Read(void* destination, size_t n) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return position_; }
  uint64_t Size() const override { return size_; }

 private:
  FILE* file_ = nullptr;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* destination, size_t n) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return position_; }
  uint64_t Size() const override { return size_; }

 private:
  const unsigned char* data_;
  size_t size_;
  uint64_t position_ = 0;
};
