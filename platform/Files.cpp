#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

CreateResult CreateExclusive(const char* path, std::string* error) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    close(fd);
    return CreateResult::kCreated;
  }
  if (errno == EEXIST) return CreateResult::kExists;
  if (error) *error = std::strerror(errno);
  return CreateResult::kFailed;
}

bool WriteToRegularFile(const char* path, const std::string& text, AppendMode mode) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  flags |= mode == AppendMode::kTruncate ? O_TRUNC : O_APPEND;
  int fd = open(path, flags, 0600);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  close(fd);
  return ok;
}

bool RegularFileSize(std::FILE* file, uint64_t* size) {
  struct stat info;
  if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool PathExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  return names;
}

bool MakeWritableFolder(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    if (error) *error = "cannot make the folder \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (error) *error = "\"" + path + "\" is not a folder";
    return false;
  }
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    if (error) *error = "cannot write into \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool FileModifiedTime(const std::string& path, int64_t* seconds) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *seconds = static_cast<int64_t>(info.st_mtime);
  return true;
}

bool ReadFileStamp(const std::string& path, FileStamp* stamp) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  stamp->size = static_cast<int64_t>(info.st_size);
  stamp->modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool ChangeDirectory(const std::string& path, std::string* error) {
  if (chdir(path.c_str()) == 0) return true;
  if (error) *error = std::strerror(errno);
  return false;
}

bool ToLocalTime(int64_t seconds, LocalTime* out) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return false;
  *out = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  return true;
}

bool IsTerminal(std::FILE* file) { return file && isatty(fileno(file)) != 0; }
