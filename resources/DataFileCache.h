#pragma once
// What the edit mode keeps from one rebuild of the effects to the next: the
// bytes of data files, decoded pictures and decoded music (music/), each
// kept under its name and where it was read from (a loose file under data/
// or the archive's member, or for the music its path on disk) with that
// file's size and modification time. A lookup whose file changed since,
// or now comes from elsewhere, finds nothing and reads the file again, so a
// reload after a change reads only the files that changed. Off (the
// default, as in a plain run, which reads every file once) nothing is kept.
#include <string>

#include "platform/Files.h"

// Turns keeping on or off; off forgets everything kept.
void KeepDataFiles(bool keep);
bool KeepingDataFiles();

// Where a data file is read from and which version of it that is.
struct DataFileVersion {
  std::string source;  // the loose file's path, or the archive's name
  FileStamp stamp;
  bool operator==(const DataFileVersion& other) const { return source == other.source && stamp == other.stamp; }
};

// The version LoadDataFile would read now: the loose file when there is
// one, else the archive (whose member may still be missing). False when
// neither exists.
bool CurrentDataFileVersion(const char* name, DataFileVersion* version);

// The key a data name is kept under: letter case and "\" against "/" do not
// tell names apart, as for the data files themselves.
std::string DataFileKey(const char* name);

// Registers what to forget when keeping is turned off (the picture and
// music caches of the layers above).
void OnForgetDataFiles(void (*forget)());
