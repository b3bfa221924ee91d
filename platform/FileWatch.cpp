/*
 * Compares a map of path to time and size for the whole tree with the map from an earlier look.
 * The constructor takes the baseline and Changed replaces it when they differ, so a change is
 * reported once.
 */
#include "platform/FileWatch.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>

FileWatch::FileWatch(std::string folder) : folder_(std::move(folder)) { last_ = Look(); }

FileWatch::Snapshot FileWatch::Look() const {
  namespace fs = std::filesystem;
  Snapshot snapshot;
  std::error_code error;
  fs::recursive_directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error), end;
  // An error ends the walk and keeps what was gathered; a missing folder thus gives an empty map.
  for (; !error && it != end; it.increment(error)) {
    struct stat info;
    // stat follows links, so a link to a regular file is watched through its target.
    if (stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    Stamp stamp;
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = static_cast<int64_t>(info.st_size);
    snapshot[it->path().string()] = stamp;
  }
  return snapshot;
}

bool FileWatch::Changed(int nowMs) {
  // looked_ lets the first call through at any nowMs; after a look at 1000, calls before 1250
  // answer false.
  if (looked_ && nowMs - lastLookMs_ < kFileWatchIntervalMs) return false;
  looked_ = true;
  lastLookMs_ = nowMs;
  Snapshot now = Look();
  if (now == last_) return false;
  last_ = std::move(now);
  return true;
}
