#include "archive/ArchiveLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kSourceName = "ArchiveReader.cpp";

bool started = false;
std::string logPath;  // empty: no log this run
std::chrono::steady_clock::time_point logStart;

// Opens the log for writing without following a symbolic link and only when
// it is a regular file; -1 otherwise.
int OpenLog(int extraFlags) {
  int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extraFlags, 0600);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void StartArchiveLog() {
  if (started) return;
  started = true;
  const char* path = std::getenv(kArchiveLogVariable);
  if (!path || !*path) return;
  logPath = path;
  int fd = OpenLog(O_TRUNC);
  if (fd < 0) {
    logPath.clear();
    return;
  }
  char header[256];
  std::snprintf(header, sizeof header,
                "Debug log of Dovrel's RAR reader\n~^~~~~~~~~~~~~~~~~~~~~~~~~~~~~^~\n"
                "(executable compiled on %s at %s)\n\n",
                __DATE__, __TIME__);
  bool written = WriteAll(fd, header);
  close(fd);
  if (!written) {
    logPath.clear();
    return;
  }
  logStart = std::chrono::steady_clock::now();
}

void ArchiveLog(ArchiveLogLine line, const char* format, ...) {
  if (logPath.empty()) return;
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - logStart);
  char entry[1200];
  std::snprintf(entry, sizeof entry, " %8u ms (line %u in %s):\n              - %s\n",
                static_cast<unsigned>(elapsed.count()), static_cast<unsigned>(line), kSourceName, message);
  int fd = OpenLog(O_APPEND);
  if (fd < 0) return;
  WriteAll(fd, entry);
  close(fd);
}
