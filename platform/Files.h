#pragma once
// The few file operations the C++ library does not offer: creating a file
// only when its name is free, appending to a regular file without following
// a symbolic link, and the size of an open regular file.
#include <cstdint>
#include <cstdio>
#include <string>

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
