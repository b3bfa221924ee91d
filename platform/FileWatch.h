#pragma once
// Notices changes to the files under a folder by comparing their
// modification times and sizes, at most every kFileWatchIntervalMs. Polling
// keeps it simple and works on every file system, network ones included.
#include <cstdint>
#include <map>
#include <string>

constexpr int kFileWatchIntervalMs = 250;

class FileWatch {
 public:
  // Takes the first look at every regular file below folder (a missing
  // folder counts as empty).
  explicit FileWatch(std::string folder);

  // True when, at clock time nowMs, a file was added, removed or changed
  // since the last look; looks again only when the interval has passed.
  bool Changed(int nowMs);

 private:
  struct Stamp {
    int64_t modifiedNs = 0;
    int64_t size = 0;
    bool operator==(const Stamp& o) const { return modifiedNs == o.modifiedNs && size == o.size; }
  };
  using Snapshot = std::map<std::string, Stamp>;
  Snapshot Look() const;

  std::string folder_;
  Snapshot last_;
  int lastLookMs_ = 0;
  bool looked_ = false;
};
