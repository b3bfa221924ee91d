#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
