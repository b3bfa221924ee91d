#pragma once
// q2capture: renders the timeline offline, frame by frame at exact times, as
// numbered JPEG files, and has ffmpeg turn them into a video with the music.
#include <cstdint>
#include <string>

struct CaptureOptions {
  int fps = 30;
  int64_t fromMs = 0;
  int64_t toMs = -1;  // -1: the end of the last event
  bool framesOnly = false;
  bool help = false;
  std::string out;
};

// Reads the command line (without the program name). False with *error set
// when it is not usable.
bool ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions* options, std::string* error);

// The timeline time of frame n: from + n × 1000 / fps, rounded down, so the
// times never drift however long the capture.
int64_t CaptureFrameTime(const CaptureOptions& options, int64_t n);

// The number of frames whose time lies in [from, to).
int64_t CaptureFrameCount(const CaptureOptions& options, int64_t toMs);

// "OUT/frame00042.jpg".
std::string CaptureFramePath(const std::string& out, int64_t n);

// The usage text of --help.
const char* CaptureUsage();

// The whole run in the current directory; returns the exit status: 0 done,
// 1 failed, 2 bad command line.
int CaptureMain(int argc, const char* const* argv);
