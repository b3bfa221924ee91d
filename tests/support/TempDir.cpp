/*
 * Makes a uniquely named directory, moves the process into it and, on destruction, moves back
 * before deleting it.
 */
#include "TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp overwrites the six X's in place, so it needs this writable string.
  std::string pattern = (fs::temp_directory_path() / "q2test-XXXXXX").string();
  path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  fs::current_path(previous_);
  std::error_code error;
  fs::remove_all(path_, error);
}

void TempDir::Write(const std::string& relativePath, const std::string& content) const {
  fs::path full = fs::path(path_) / relativePath;
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
}
