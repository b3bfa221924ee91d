/*
 * Writes the archive reader's log to the file named by the environment. StartArchiveLog must run
 * first: it settles once per run whether there is a log, and an empty logPath is how ArchiveLog
 * knows to do nothing.
 */
#include "archive/ArchiveLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

constexpr const char* kSourceName = "ArchiveReader.cpp";

bool started = false;
std::string logPath;  // empty: no log this run
int logStartMs = 0;

}  // namespace

void StartArchiveLog() {
  if (started) return;
  // Set before anything can fail, so a missing variable or an unwritable file is not tried again.
  started = true;
  const char* path = std::getenv(kArchiveLogVariable);
  if (!path || !*path) return;
  logPath = path;
  char header[256];
  std::snprintf(header, sizeof header,
                "Debug log of Dovrel's RAR reader\n~^~~~~~~~~~~~~~~~~~~~~~~~~~~~~^~\n"
                "(executable compiled on %s at %s)\n\n",
                __DATE__, __TIME__);
  if (!WriteToRegularFile(logPath.c_str(), header, AppendMode::kTruncate)) {
    logPath.clear();
    return;
  }
  logStartMs = ClockMs();
}

void ArchiveLog(ArchiveLogLine line, const char* format, ...) {
  if (logPath.empty()) return;
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  int elapsedMs = ClockMs() - logStartMs;
  // Holds the longest message, 1023 characters, plus the text around it.
  char entry[1200];
  std::snprintf(entry, sizeof entry, " %8u ms (line %u in %s):\n              - %s\n",
                static_cast<unsigned>(elapsedMs), static_cast<unsigned>(line), kSourceName, message);
  WriteToRegularFile(logPath.c_str(), entry, AppendMode::kAppend);
}
