/*
 * Finds a data file by name and returns its bytes in a buffer that the caller owns. A loose file
 * under data/ wins over the archive's member of that name. While keeping is on, LoadDataFile first
 * compares the file's current version with the kept one and hands out a copy if they agree;
 * otherwise it reads the file and keeps a copy of the bytes.
 */
#include "resources/DataFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/ArchiveReader.h"
#include "resources/DataFileCache.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

// Either slash separates, and empty parts are skipped: /fx//a\b.jpg gives fx, a and b.jpg.
std::vector<std::string> SplitName(const char* name) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = name; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The data names were written for a case-insensitive file system: each path
// component may match an entry that differs only in letter case.
std::string FindIgnoringCase(const std::vector<std::string>& parts) {
  std::string current = "data";
  for (const std::string& part : parts) {
    // The exact name is tried first, which saves listing the folder and settles the choice when
    // entries differ only in case.
    std::string exact = current + "/" + part;
    if (PathExists(exact)) {
      current = exact;
      continue;
    }
    bool found = false;
    for (const std::string& entry : FolderEntries(current)) {
      if (EqualsIgnoringCase(entry.c_str(), part.c_str())) {
        current += "/" + entry;
        found = true;
        break;
      }
    }
    if (!found) return std::string();
  }
  // A folder that matches the name does not count as found.
  return IsRegularFile(current) ? current : std::string();
}

unsigned char* ReadWholeFile(const std::string& path, int* size) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  unsigned char* buffer = nullptr;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  // The size is handed back as an int, so longer files are refused.
  if (length >= 0 && length <= 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
    // At least one byte, since malloc(0) may return null and null here means failure; an empty
    // file is a success of size 0.
    buffer = static_cast<unsigned char*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (buffer && std::fread(buffer, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
      std::free(buffer);
      buffer = nullptr;
    }
  }
  std::fclose(file);
  if (buffer) *size = static_cast<int>(length);
  return buffer;
}

}  // namespace

std::string FindLooseDataFile(const char* name) {
  std::vector<std::string> parts = SplitName(name);
  if (parts.empty()) return std::string();
  return FindIgnoringCase(parts);
}

namespace {

// The bytes of the data files read while keeping is on, by DataFileKey.
struct KeptFile {
  DataFileVersion version;
  std::vector<unsigned char> bytes;
};
std::map<std::string, KeptFile> keptFiles;

void ForgetKeptFiles() { keptFiles.clear(); }

unsigned char* CopyOf(const std::vector<unsigned char>& bytes, int* size) {
  auto* buffer = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!buffer) return nullptr;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  *size = static_cast<int>(bytes.size());
  return buffer;
}

unsigned char* ReadDataFile(const char* name, int* size);

}  // namespace

unsigned char* LoadDataFile(const char* name, int* size) {
  if (!name || !KeepingDataFiles()) return ReadDataFile(name, size);
  DataFileVersion version;
  // Taken before reading: should the file change in between, the older stamp is kept and the next
  // lookup reads again.
  if (!CurrentDataFileVersion(name, &version)) return nullptr;
  std::string key = DataFileKey(name);
  auto kept = keptFiles.find(key);
  if (kept != keptFiles.end() && kept->second.version == version) return CopyOf(kept->second.bytes, size);
  int read = 0;
  unsigned char* buffer = ReadDataFile(name, &read);
  if (!buffer) {
    keptFiles.erase(key);
    return nullptr;
  }
  // Repeated at each store, as OnForgetDataFiles ignores a function it already knows.
  OnForgetDataFiles(ForgetKeptFiles);
  keptFiles[key] = KeptFile{version, std::vector<unsigned char>(buffer, buffer + read)};
  *size = read;
  return buffer;
}

namespace {

unsigned char* ReadDataFile(const char* name, int* size) {
  std::string loose = FindLooseDataFile(name);
  if (!loose.empty()) {
    // A loose file that cannot be read falls through to the archive.
    if (unsigned char* buffer = ReadWholeFile(loose, size)) return buffer;
  }
  unsigned char* buffer = nullptr;
  unsigned extracted = 0;
  if (!ExtractFile(&buffer, &extracted, name, kDataArchive, nullptr)) return nullptr;
  *size = static_cast<int>(extracted);
  return buffer;
}

}  // namespace
