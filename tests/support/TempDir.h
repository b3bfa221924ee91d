#pragma once
// A fresh temporary directory that the test runs in: the current directory
// moves into it and back, and it is removed afterwards.
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (creating folders) relative to the directory.
  void Write(const std::string& relativePath, const std::string& content) const;

 private:
  std::string path_;
  std::string previous_;
};
