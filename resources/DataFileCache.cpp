/*
 * Holds the keeping switch and a list of callbacks; turning the switch off runs each callback, so
 * that caches elsewhere empty themselves. DataFileKey and CurrentDataFileVersion supply the key
 * and the version by which a cache finds and checks an entry.
 */
#include "resources/DataFileCache.h"

#include <cctype>
#include <vector>

#include "resources/DataFiles.h"

namespace {

bool keeping = false;
std::vector<void (*)()> forgetters;

}  // namespace

void KeepDataFiles(bool keep) {
  keeping = keep;
  if (!keep)
    for (void (*forget)() : forgetters) forget();
}

bool KeepingDataFiles() { return keeping; }

void OnForgetDataFiles(void (*forget)()) {
  // A cache may register at every store, as LoadDataFile does; this check keeps one entry.
  for (void (*known)() : forgetters)
    if (known == forget) return;
  forgetters.push_back(forget);
}

bool CurrentDataFileVersion(const char* name, DataFileVersion* version) {
  std::string loose = FindLooseDataFile(name);
  version->source = loose.empty() ? std::string(kDataArchive) : loose;
  return ReadFileStamp(version->source, &version->stamp);
}

std::string DataFileKey(const char* name) {
  std::string key;
  for (const char* p = name; *p; ++p)
    key += *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return key;
}
