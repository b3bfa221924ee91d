#pragma once
// The file and folder operations the rest of the program uses beyond
// stdio: creating a file only when its name is free, appending to a regular
// file without following a symbolic link, the size of an open regular file,
// listing and making folders, writing files below a folder without ever
// passing through a symbolic link, and file times.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class CreateResult { kCreated, kExists, kFailed };

// Creates an empty file named `path` only when no file has that name; on
// kFailed, `error` (when given) receives the system's message.
CreateResult CreateExclusive(const char* path, std::string* error = nullptr);

enum class AppendMode { kTruncate, kAppend };

// Writes `text` to the regular file `path` (made when missing, mode 0600),
// truncating it first or appending; never follows a symbolic link and never
// blocks on a fifo. False when the file cannot be opened or written.
bool WriteToRegularFile(const char* path, const std::string& text, AppendMode mode);

// The size of the open file when it is a regular file; false otherwise.
bool RegularFileSize(std::FILE* file, uint64_t* size);

// True when something (file, folder, ...) has the name path.
bool PathExists(const std::string& path);
// True when path names a regular file (after following links).
bool IsRegularFile(const std::string& path);

// The names of the entries of the folder, without "." and "..", in the
// order the system lists them; empty when the folder cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// Makes the folder when missing. True when a folder the program may write
// into stands at path afterwards; otherwise false, with the reason in error.
bool MakeWritableFolder(const std::string& path, std::string* error);

// The outcome of writing below a folder.
enum class WriteBelowResult {
  kWritten,
  kKept,          // a file of that name was there already and is kept
  kLinkInTheWay,  // a symbolic link stands on the path; nothing was written
  kFailed,        // the system refused; nothing was written
};

// Writes `size` bytes as the file whose path below the folder `base` is
// `parts` (the folders, then the file's name; none of them empty, "." or
// ".."), making the folders it needs. Never opens, makes or writes anything
// through a symbolic link below `base`. An existing file is kept unless
// `replace`; a replaced file is written anew beside it and renamed over it,
// so what stands there is replaced, never written through. On every result
// but kWritten, `error` says where and why, relative to `base`.
WriteBelowResult WriteFileBelow(const std::string& base, const std::vector<std::string>& parts,
                                const unsigned char* data, size_t size, bool replace, std::string* error);

// Makes the folders `parts` below `base` on the same terms (kKept is not
// returned: a folder already there is fine).
WriteBelowResult MakeFoldersBelow(const std::string& base, const std::vector<std::string>& parts, std::string* error);

// The file's last modification time in seconds since 1970-01-01 UTC; false
// when it cannot be read.
bool FileModifiedTime(const std::string& path, int64_t* seconds);

// What tells one version of a file from another without reading it: its
// size and its modification time to the nanosecond.
struct FileStamp {
  int64_t size = -1;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp& other) const { return size == other.size && modifiedNs == other.modifiedNs; }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
// The stamp of the file at path (after following links); false when there
// is no such file.
bool ReadFileStamp(const std::string& path, FileStamp* stamp);

// Makes path the current folder; false, with the reason in error, when it
// cannot be entered.
bool ChangeDirectory(const std::string& path, std::string* error);

// A moment on the local calendar: year (e.g. 1999), month 1-12, day 1-31,
// hour 0-23, minute 0-59, second 0-60.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
// The local calendar time of seconds since 1970-01-01 UTC; false when the
// system cannot convert it.
bool ToLocalTime(int64_t seconds, LocalTime* out);

// True when the open file is a terminal (a person may be watching it).
bool IsTerminal(std::FILE* file);
