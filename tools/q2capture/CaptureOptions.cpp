/*
 * Turns the command line into a CaptureOptions and says which timeline times are to be drawn.
 * ParseCaptureArgs reads the arguments in one pass, then settles the drawing scale and frame size
 * and refuses combinations that do not go together. CaptureFrameTime and CaptureFrameCount
 * describe one sequence of frames, either the --times list or an even rate from --from, and the
 * loops in Capture.cpp run n from 0 up to that count. The two must therefore be changed together.
 */
#include "CaptureOptions.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "display/PictureFit.h"
#include "display/RenderScale.h"

namespace {

constexpr int kMaxFps = 1000;  // beyond it two frames would share a millisecond

const char kUsage[] =
    "usage: q2capture [--fps N] [--from MS] [--to MS] [--scale N] [--size WxH] [--frames DIR] [OUT.mp4]\n"
    "       q2capture [--from MS] [--scale N] [--size WxH] --times MS,MS,... --frames DIR\n"
    "       q2capture [--fps N] [--from MS] [--scale N] [--size WxH] --frame MS OUT.png\n"
    "       q2capture --bench [--fps N] [--from MS] [--to MS] [--scale N] [--size WxH]\n"
    "                 [--json FILE] [--chart FILE]\n"
    "\n"
    "Run in a demo folder (one holding data/script.txt or okra_rulez.rar, and\n"
    "the music file the script names). The timeline is drawn exactly as the\n"
    "demo draws it, one frame at each time t = MS_from + n * 1000 / N (rounded\n"
    "down to the millisecond) while t < MS_to; the music effects hear the music\n"
    "as it sounds at each frame's time, and no sound device is used.\n"
    "\n"
    "  OUT.mp4        the video: H.264 frames with the script's music (AAC),\n"
    "                 encoded by ffmpeg as they are drawn (Debian package: ffmpeg)\n"
    "  --frames DIR   also (or instead) write every frame losslessly as\n"
    "                 DIR/frame00000.png, DIR/frame00001.png, ... (DIR made when missing)\n"
    "  --frame MS OUT.png\n"
    "                 the frame at MS exactly, losslessly: the frames of the capture\n"
    "                 before it are drawn (not written) first, as some effects carry\n"
    "                 on from the frames before, so it is the frame the capture has\n"
    "                 at that time; --from MS shortens the run-up\n"
    "  --bench        draw the range without writing anything and report each\n"
    "                 effect's render time (median, 99th percentile, maximum, share\n"
    "                 of a 60 Hz frame) on standard output\n"
    "  --json FILE    with --bench: the same figures, and every frame's time, as JSON\n"
    "  --chart FILE   with --bench: an SVG chart of the frame time along the\n"
    "                 timeline with the effects' events marked below it\n"
    "  --fps N        frames per second, 1..1000 (default 30)\n"
    "  --from MS      first frame's time in milliseconds (default 0); the music is\n"
    "                 heard from there, as with the demo's start offset\n"
    "  --to MS        up to this time, excluded (default: the end of the last event)\n"
    "  --times MS,MS,...\n"
    "                 with --frames: only the frames at these times (ascending),\n"
    "                 drawn one after the other, none between (so the effects that\n"
    "                 carry on from the frames before may differ from a full capture)\n"
    "  --scale N      draw the frames N times 640 x 480 (N from 1 to 4, default 1):\n"
    "                 lines and edges sharp at the larger size; the frames are\n"
    "                 written at that size unless --size says otherwise\n"
    "  --size WxH     the size of the frames written (default: the drawn size;\n"
    "                 even numbers from 16x16 to 7680x4320): the picture drawn\n"
    "                 at the whole scale nearest to filling the height (unless\n"
    "                 --scale says), then resampled to fit with its aspect kept,\n"
    "                 centred between black bars (1920x1080: drawn at scale 2,\n"
    "                 1280 x 960, written 1440 x 1080 at x = 240)\n"
    "  --seed N       the calendar time, in seconds since 1970, that the effects\n"
    "                 see (default 1000000000), so that runs draw the same frames\n"
    "  --help         this text\n"
    "\n"
    "The frames are drawn with Mesa's software OpenGL. When SDL_VIDEODRIVER is\n"
    "not set, q2capture asks SDL for its \"offscreen\" driver (no display needed;\n"
    "works with Mesa's EGL) and falls back to the display named by DISPLAY when\n"
    "that fails. To use a display or Xvfb yourself, set SDL_VIDEODRIVER=x11.\n"
    "\n"
    "Progress goes to standard error: one updating line on a terminal, a line\n"
    "every tenth of the way otherwise. The exit status is 0 when everything\n"
    "asked for was written, 1 on failure, 2 for a bad command line.\n";

// A whole decimal number, nothing around it.
bool ParseNumber(const char* text, int64_t* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for one of this number.
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  // The tests catch overflow, text left over as in "12x", and text without digits.
  if (errno != 0 || *end != '\0' || end == text) return false;
  *value = v;
  return true;
}

// Returns false, so a caller can set the message and leave in one statement.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// "MS,MS,...": whole times, ascending.
bool ParseTimes(const std::string& text, std::vector<int64_t>* times) {
  times->clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    int64_t t = 0;
    // At the last piece comma is npos and the count is far too large, which substr cuts to the end
    // of the text. "0,500" gives "0", then from index 2 "500". An empty piece, as in "5,,6" or
    // after a trailing comma, fails in ParseNumber. The upper limit matters because DrawFrame
    // casts the time to int.
    if (!ParseNumber(text.substr(start, comma - start).c_str(), &t) || t < 0 || t > INT32_MAX) return false;
    // Equal times are refused too. CaptureFrameCount searches this list with lower_bound, which
    // needs it sorted.
    if (!times->empty() && t <= times->back()) return false;
    times->push_back(t);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// "WIDTHxHEIGHT": even, since the video's colour planes are halved, and
// within what a video may hold.
bool ParseFrameSize(const std::string& text, int* width, int* height) {
  // The split is at the first x; a second one stays in the height's text and makes ParseNumber
  // fail.
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x).c_str(), &w) || !ParseNumber(text.substr(x + 1).c_str(), &h)) return false;
  if (w < 16 || h < 16 || w > 7680 || h > 4320 || w % 2 != 0 || h % 2 != 0) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace

const char* CaptureUsage() { return kUsage; }

// Starts from default options and stops at the first error, so after a false return the options
// may be partly filled and only the error text is of use. Checks that involve several options wait
// until the loop is done, which lets the options come in any order.
bool ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions* options, std::string* error) {
  *options = CaptureOptions();
  // These tell a given option from its default: --scale 1 has to count as given even though it may
  // change nothing in options.
  bool haveOut = false, toGiven = false, frameGiven = false, scaleGiven = false, sizeGiven = false;
  int64_t frameMs = 0;
  // Begins at 0, so argv must not include the program's own name; it would be taken for the output
  // file.
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    size_t equals = arg.find('=');
    // Splits at the first equals sign, so "--json=a=b" is --json with the value "a=b". An argument
    // without the leading dashes stays whole, as an output file may have such a sign in its name.
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    // Takes the part after the equals sign or else the next argument, moving i past it so that the
    // loop does not read it again. The next argument is taken whatever it looks like: in "--from
    // -5" the -5 reaches the range check and is not reported as an unknown option.
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= argc) return Fail(error, arg + " needs a value");
      value = argv[++i];
      return true;
    };
    // The range text only words the message, so it has to be kept in step with low and high.
    auto takeNumber = [&](int64_t* number, int64_t low, int64_t high, const char* range) {
      if (!takeValue()) return false;
      if (!ParseNumber(value.c_str(), number)) return Fail(error, arg + ": \"" + value + "\" is not a whole number");
      if (*number < low || *number > high) return Fail(error, arg + " must be " + range);
      return true;
    };
    auto takeText = [&](std::string* text) {
      if (!takeValue()) return false;
      // An empty name, as from "--json=", must not get through, since an empty string in the
      // options means not given.
      if (value.empty()) return Fail(error, arg + " needs a file or folder name");
      *text = value;
      return true;
    };
    int64_t number = 0;
    // With a value attached, as in "--help=x", this does not match and the argument ends as an
    // unknown option.
    if ((arg == "--help" || arg == "-h") && !hasValue) {
      options->help = true;
    } else if (arg == "--bench" && !hasValue) {
      options->mode = CaptureMode::kBench;
    } else if (arg == "--fps") {
      if (!takeNumber(&number, 1, kMaxFps, "between 1 and 1000")) return false;
      options->fps = static_cast<int>(number);
    } else if (arg == "--from") {
      if (!takeNumber(&options->fromMs, 0, INT32_MAX, "0 or more milliseconds")) return false;
    } else if (arg == "--to") {
      if (!takeNumber(&options->toMs, 0, INT32_MAX, "0 or more milliseconds")) return false;
      toGiven = true;
    } else if (arg == "--frame") {
      // Held in a local until the checks below pass; only then are the mode and the time set, so
      // --bench is still seen there whichever of the two came first.
      if (!takeNumber(&frameMs, 0, INT32_MAX, "0 or more milliseconds")) return false;
      frameGiven = true;
    } else if (arg == "--seed") {
      if (!takeNumber(&number, 0, UINT32_MAX, "between 0 and 4294967295")) return false;
      options->seed = static_cast<unsigned>(number);
    } else if (arg == "--scale") {
      if (!takeNumber(&number, kMinRenderScale, kMaxRenderScale, "between 1 and 4")) return false;
      options->scale = static_cast<int>(number);
      scaleGiven = true;
    } else if (arg == "--size") {
      if (!takeValue()) return false;
      if (!ParseFrameSize(value, &options->width, &options->height))
        return Fail(error, "--size: \"" + value + "\" is not WIDTHxHEIGHT in even numbers from 16x16 to 7680x4320");
      sizeGiven = true;
    } else if (arg == "--times") {
      if (!takeValue()) return false;
      if (!ParseTimes(value, &options->times))
        return Fail(error, "--times: \"" + value + "\" is not ascending milliseconds, MS,MS,...");
    } else if (arg == "--frames") {
      if (!takeText(&options->framesDir)) return false;
    } else if (arg == "--json") {
      if (!takeText(&options->jsonPath)) return false;
    } else if (arg == "--chart") {
      if (!takeText(&options->chartPath)) return false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and is taken as the output name.
      return Fail(error, "unknown option " + arg);
    } else if (haveOut) {
      return Fail(error, "only one output file, please (\"" + options->out + "\" and \"" + arg + "\")");
    } else {
      options->out = arg;
      haveOut = true;
    }
  }
  // Help skips the checks on combinations, so it works without an output file. A bad argument
  // anywhere on the line has already failed by now.
  if (options->help) return true;

  // The height used is that of the picture inside the black bars, not of the whole frame. A given
  // --scale is kept, even when it comes before --size.
  if (sizeGiven && !scaleGiven) options->scale = ScaleForHeight(FitPicture(options->width, options->height).height);
  // Scale 2 gives 1280 x 960. When the window draws at that scale, FrameToWrite finds equal sizes
  // and hands out the picture without resampling.
  if (!sizeGiven) {
    options->width = 640 * options->scale;
    options->height = 480 * options->scale;
  }

  bool bench = options->mode == CaptureMode::kBench;
  if (!bench && (!options->jsonPath.empty() || !options->chartPath.empty()))
    return Fail(error, "--json and --chart go with --bench");
  if (frameGiven) {
    if (bench) return Fail(error, "--frame and --bench do not go together");
    if (toGiven || !options->framesDir.empty()) return Fail(error, "--frame takes no --to or --frames: it writes one frame");
    if (!haveOut) return Fail(error, "--frame needs the PNG file to write");
    // Equal times are fine: CaptureFrameCount then gives 0 and the frame is drawn without a
    // run-up.
    if (frameMs < options->fromMs) return Fail(error, "--frame must not come before --from");
    options->mode = CaptureMode::kSingleFrame;
    options->frameMs = frameMs;
    return true;
  }
  if (!options->times.empty()) {
    if (bench || haveOut || options->framesDir.empty()) return Fail(error, "--times goes with --frames DIR alone");
    // The list is ascending, so its first time speaks for the rest.
    if (options->times.front() < options->fromMs) return Fail(error, "--times must not come before --from");
  }
  if (bench && (haveOut || !options->framesDir.empty()))
    return Fail(error, "--bench writes no video or frames (--json FILE and --chart FILE write its results)");
  if (!bench && !haveOut && options->framesDir.empty())
    return Fail(error, "nothing to write: give a video file (OUT.mp4) or --frames DIR");
  // A negative toMs means that no end was given, and CaptureMain puts the end of the last event
  // there. Equal times are refused because the end is excluded, which would leave no frame.
  if (options->toMs >= 0 && options->toMs <= options->fromMs) return Fail(error, "--to must come after --from");
  return true;
}

// Needs n from 0 to below the frame count; the list is indexed without a check. Each time is
// worked out from n and not by adding a rounded step, so rounding does not build up: at 30 fps
// from 0 the times are 0, 33, 66, 100, where steps of 33 would reach 99.
int64_t CaptureFrameTime(const CaptureOptions& options, int64_t n) {
  if (!options.times.empty()) return options.times[static_cast<size_t>(n)];
  return options.fromMs + n * 1000 / options.fps;
}

// Counts the frames strictly before toMs. For a list of 0, 500 and 1000 with toMs 1000,
// lower_bound stops at the third entry and the count is 2.
int64_t CaptureFrameCount(const CaptureOptions& options, int64_t toMs) {
  if (!options.times.empty())
    return std::lower_bound(options.times.begin(), options.times.end(), toMs) - options.times.begin();
  // Keeps the formula below to positive spans; adding 999 there rounds the division up. From 0 to
  // 100 at 30 fps it gives 3999 / 1000 = 3, the frames at 0, 33 and 66. To 101 it gives 4029 /
  // 1000 = 4, which adds the one at 100.
  if (toMs <= options.fromMs) return 0;
  // The first n with from + floor(n * 1000 / fps) >= to is ceil((to - from) * fps / 1000).
  return ((toMs - options.fromMs) * options.fps + 999) / 1000;
}

// Frame 7 becomes "/frame00007.png" after the folder. Five digits are the least, not the most:
// from frame 100000 on the names grow longer and no longer sort as text in frame order. The buffer
// holds the longest 64-bit number.
std::string CaptureFramePath(const std::string& dir, int64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame%05" PRId64 ".png", n);
  return dir + name;
}
