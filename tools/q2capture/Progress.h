#pragma once
// The progress of a capture on standard error: on a terminal one line that
// updates in place (frame, percent, frames per second, time left); otherwise
// a plain line every tenth of the way, so logs stay readable.
#include <cstdint>
#include <cstdio>
#include <string>

class Progress {
 public:
  // out defaults to stderr; whether it is a terminal decides the style.
  Progress(int64_t total, const char* verb, FILE* out = stderr);
  // Frame n (from 0) is done.
  void Frame(int64_t n);

  // "frame 12/100  12%  24.0 fps  0:03 left" for n frames done of total
  // after the given seconds.
  static std::string Line(int64_t done, int64_t total, double seconds);

 private:
  int64_t total_;
  const char* verb_;
  FILE* out_;
  bool terminal_;
  int64_t nextTenth_ = 1;
  int64_t begin_;  // ns on the steady clock
  int64_t lastShown_;
};
