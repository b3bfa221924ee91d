#pragma once
// q2capture's command line: what to make (a video and/or PNG frames, one
// exact frame, or the frame-time benchmark) and over which frames.
#include <cstdint>
#include <string>
#include <vector>

enum class CaptureMode {
  kCapture,      // a video (OUT.mp4) and/or lossless frames (--frames DIR)
  kSingleFrame,  // --frame MS OUT.png
  kBench,        // --bench [--json FILE] [--chart FILE]
};

// The calendar time every capture draws with unless --seed says otherwise,
// so that the effect seeding its patterns from the date draws alike on
// every run.
constexpr unsigned kDefaultCaptureSeed = 1000000000u;

struct CaptureOptions {
  CaptureMode mode = CaptureMode::kCapture;
  int fps = 30;
  int64_t fromMs = 0;
  int64_t toMs = -1;  // -1: the end of the last event
  int64_t frameMs = -1;  // --frame: the one frame written
  unsigned seed = kDefaultCaptureSeed;
  // --scale: the frames are drawn scale × 640 by scale × 480
  // (display/RenderScale.h); with --size alone, the whole scale nearest to
  // the one that fills the size's height.
  int scale = 1;
  // The written frames' size: the drawn size, or --size, into which the
  // drawn frame is resampled with its aspect kept, centred between black bars.
  int width = 640;
  int height = 480;
  // --times: only the frames at these times (ascending, from --from on)
  // are drawn and written, one after the other; empty: every frame at fps.
  std::vector<int64_t> times;
  std::string out;        // the video, or the PNG file of --frame
  std::string framesDir;  // --frames: where the PNG frames go; empty: none
  std::string jsonPath;   // --bench --json
  std::string chartPath;  // --bench --chart (SVG)
  bool help = false;
};

// Reads the command line (without the program name). False with *error set
// when it is not usable.
bool ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions* options, std::string* error);

// The timeline time of frame n: from + n × 1000 / fps, rounded down, so the
// times never drift however long the capture; with --times, the nth time.
int64_t CaptureFrameTime(const CaptureOptions& options, int64_t n);

// The number of frames whose time lies in [from, to) (of --times when given).
int64_t CaptureFrameCount(const CaptureOptions& options, int64_t toMs);

// "DIR/frame00042.png".
std::string CaptureFramePath(const std::string& dir, int64_t n);

// The usage text of --help.
const char* CaptureUsage();
