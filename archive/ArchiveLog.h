#pragma once
// The archive reader's diagnostic log. Its file is named by the environment
// variable Q2_ARCHIVE_LOG; without it nothing is logged. The file is created
// anew by the first extraction of a run (never through a symbolic link) and
// each entry is appended: the milliseconds since the log began, the number
// that identifies the message, the reader's source file and the message.

// Message numbers, one per place in the reader that reports.
enum ArchiveLogLine : unsigned {
  kLogReading = 411,
  kLogResult = 450,
  kLogHeaderBroken = 556,
  kLogOldFormat = 677,
  kLogUnknownType = 705,
  kLogNotRar = 727,
  kLogOpenError = 733,
  kLogWindowMemory = 739,
  kLogNoNextName = 751,
  kLogSubHeader = 757,
  kLogOutputMemory = 774,
  kLogUnknownMethod = 791,
  kLogCrcError = 824,
  kLogStoredReadError = 985,
  kLogOverrunLz = 1144,
  kLogOverrunLzEnd = 1164,
  kLogOverrunAudio = 1310,
  kLogOverrunAudioEnd = 1328,
  kLogOldCrypt = 1372,
};

// The environment variable that names the log file.
constexpr const char* kArchiveLogVariable = "Q2_ARCHIVE_LOG";

// Creates the log on the first call of the run (later calls do nothing).
void StartArchiveLog();

// Appends one printf-style entry when the log exists.
void ArchiveLog(ArchiveLogLine line, const char* format, ...) __attribute__((format(printf, 2, 3)));
