/*
 * Creates, writes and inspects files through POSIX calls and std::filesystem. For writes below a
 * base folder, OpenFolderBelow walks down one folder descriptor at a time, and CreateAndWrite then
 * works relative to the last one, so renaming a folder meanwhile does not redirect the write.
 * WriteFileBelow joins the two and turns their results into messages; MakeFoldersBelow uses the
 * walk alone.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

CreateResult CreateExclusive(const char* path, std::string* error) {
  // O_EXCL makes the check and the creation one step: of two processes racing for a name, only one
  // gets kCreated.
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
  // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps open from waiting for a
  // reader when the path is a FIFO.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  flags |= mode == AppendMode::kTruncate ? O_TRUNC : O_APPEND;
  int fd = open(path, flags, 0600);
  if (fd < 0) return false;
  struct stat info;
  // Asked of the open descriptor, not the path, so the file tested is the one written.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  size_t done = 0;
  while (ok && done < text.size()) {
    // write may take only part of the text, so each round goes on from done. A failure leaves the
    // part already written.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  close(fd);
  return ok;
}

bool RegularFileSize(std::FILE* file, uint64_t* size) {
  struct stat info;
  // The size is the file system's; bytes still in the stream's own buffer are not in it.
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
  // Links are followed, so a link to a regular file counts; an error answers false instead of
  // throwing.
  return std::filesystem::is_regular_file(path, error);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened yields the end iterator at once, and so an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  return names;
}

bool MakeWritableFolder(const std::string& path, std::string* error) {
  // Makes the last component only, so a missing parent fails. EEXIST passes for anything of that
  // name; the stat below sorts out what it is.
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    if (error) *error = "cannot make the folder \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (error) *error = "\"" + path + "\" is not a folder";
    return false;
  }
  // Adding an entry to a folder takes search permission as well as write permission.
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    if (error) *error = "cannot write into \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

// The relative path of the first `count` parts, for messages.
std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  return path;
}

// Looks at the name itself, not its target; a name that is missing counts as no link.
bool IsLinkAt(int folder, const char* name) {
  struct stat info;
  return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Opens the folder made of the first `count` parts below base, making the
// missing ones; each step refuses a symbolic link. -1 on failure, with
// *result and *error set.
int OpenFolderBelow(const std::string& base, const std::vector<std::string>& parts, size_t count,
                    WriteBelowResult* result, std::string* error) {
  *result = WriteBelowResult::kFailed;
  // Opened without O_NOFOLLOW: base itself may be a link, only the parts below it may not.
  int folder = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    *error = "cannot open the folder \"" + base + "\": " + std::strerror(errno);
    return -1;
  }
  // With parts a, b, c and count 2, folder goes from base to a to b, each closed once the next is
  // open. Count 0 returns base.
  for (size_t i = 0; i < count; ++i) {
    const char* name = parts[i].c_str();
    if (mkdirat(folder, name, 0777) != 0 && errno != EEXIST) {
      *error = "cannot make the folder \"" + JoinParts(parts, i + 1) + "\": " + std::strerror(errno);
      close(folder);
      return -1;
    }
    int next = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // Saved first, because the fstatat in IsLinkAt can overwrite errno.
      int reason = errno;
      if (IsLinkAt(folder, name)) {
        *result = WriteBelowResult::kLinkInTheWay;
        *error = "a symbolic link stands at \"" + JoinParts(parts, i + 1) + "\"";
      } else {
        *error = "cannot enter \"" + JoinParts(parts, i + 1) + "\": " + std::strerror(reason);
      }
      close(folder);
      return -1;
    }
    close(folder);
    folder = next;
  }
  // The caller owns this descriptor and must close it.
  return folder;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    // A signal arrived before any byte was taken, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates `name` in the folder only when nothing has that name (a symbolic
// link included) and writes the bytes; a failed write leaves no file.
WriteBelowResult CreateAndWrite(int folder, const char* name, const unsigned char* data, size_t size,
                                std::string* reason) {
  int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno != EEXIST) {
      *reason = std::strerror(errno);
      return WriteBelowResult::kFailed;
    }
    return IsLinkAt(folder, name) ? WriteBelowResult::kLinkInTheWay : WriteBelowResult::kKept;
  }
  bool ok = WriteAll(fd, data, size);
  if (!ok) *reason = std::strerror(errno);
  // Some file systems report a failed write only at close, so its result counts too; an earlier
  // failure keeps its own reason.
  if (close(fd) != 0 && ok) {
    ok = false;
    *reason = std::strerror(errno);
  }
  if (ok) return WriteBelowResult::kWritten;
  // O_EXCL means this call made the file, so the removal does not cost a file that stood there
  // before.
  unlinkat(folder, name, 0);
  return WriteBelowResult::kFailed;
}

}  // namespace

WriteBelowResult WriteFileBelow(const std::string& base, const std::vector<std::string>& parts,
                                const unsigned char* data, size_t size, bool replace, std::string* error) {
  std::string ignored;
  // Lets the code below set *error without checking for null.
  if (!error) error = &ignored;
  if (parts.empty()) {
    *error = "no file name";
    return WriteBelowResult::kFailed;
  }
  WriteBelowResult result;
  // The last part is the file's name. With a single part the count is 0 and the file goes straight
  // into base.
  int folder = OpenFolderBelow(base, parts, parts.size() - 1, &result, error);
  if (folder < 0) return result;
  const char* name = parts.back().c_str();
  std::string path = JoinParts(parts, parts.size());
  std::string reason;

  if (!replace) {
    result = CreateAndWrite(folder, name, data, size, &reason);
  } else {
    struct stat info;
    bool exists = fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
      result = WriteBelowResult::kLinkInTheWay;
    } else if (exists && S_ISDIR(info.st_mode)) {
      result = WriteBelowResult::kFailed;
      reason = "a folder stands there";
    } else {
      // Written beside it under a free name, then renamed over it.
      std::string temporary;
      // In this loop kKept means the name is taken; starting with it gets the first attempt going,
      // and any other result ends the loop.
      result = WriteBelowResult::kKept;
      for (int attempt = 0; result == WriteBelowResult::kKept && attempt < 100; ++attempt) {
        // The process id keeps programs running at once apart, and the number steps past
        // leftovers: if process 41 finds its name 0 taken, it tries .q2pack-41-1.partial.
        temporary = ".q2pack-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".partial";
        result = CreateAndWrite(folder, temporary.c_str(), data, size, &reason);
      }
      // Both values speak of the temporary name here; passed on, they would yield a message about
      // path instead.
      if (result == WriteBelowResult::kLinkInTheWay || result == WriteBelowResult::kKept) {
        result = WriteBelowResult::kFailed;
        reason = "no free temporary name";
      } else if (result == WriteBelowResult::kWritten && renameat(folder, temporary.c_str(), folder, name) != 0) {
        reason = std::strerror(errno);
        unlinkat(folder, temporary.c_str(), 0);
        result = WriteBelowResult::kFailed;
      }
    }
  }
  close(folder);
  if (result == WriteBelowResult::kKept) *error = "\"" + path + "\" exists";
  if (result == WriteBelowResult::kLinkInTheWay) *error = "a symbolic link stands at \"" + path + "\"";
  if (result == WriteBelowResult::kFailed) *error = "cannot write \"" + path + "\": " + reason;
  return result;
}

WriteBelowResult MakeFoldersBelow(const std::string& base, const std::vector<std::string>& parts, std::string* error) {
  std::string ignored;
  WriteBelowResult result;
  // Here the last part is a folder too, so the whole list is walked.
  int folder = OpenFolderBelow(base, parts, parts.size(), &result, error ? error : &ignored);
  if (folder < 0) return result;
  close(folder);
  // Also the answer when all the folders were there already.
  return WriteBelowResult::kWritten;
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
  // Nanoseconds tell apart two writes within one second where the file system records them.
  stamp->modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool ChangeDirectory(const std::string& path, std::string* error) {
  // The working directory belongs to the whole process, so relative paths in other threads change
  // meaning as well.
  if (chdir(path.c_str()) == 0) return true;
  if (error) *error = std::strerror(errno);
  return false;
}

bool ToLocalTime(int64_t seconds, LocalTime* out) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // Fills the caller's own tm, so threads share no buffer. Its years count from 1900 and its
  // months from 0: 124 and 0 become 2024 and 1.
  if (!localtime_r(&t, &local)) return false;
  *out = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  return true;
}

bool IsTerminal(std::FILE* file) { return file && isatty(fileno(file)) != 0; }
