#include "Capture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/DemoMain.h"
#include "core/DemoDriver.h"
#include "core/Effect.h"
#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/Screenshot.h"
#include "music/AudioLibrary.h"
#include "music/MusicPlayer.h"
#include "platform/JpegCodec.h"

namespace {

constexpr int kMaxFps = 1000;  // beyond it two frames would share a millisecond
constexpr int kJpegQuality = 95;

const char kUsage[] =
    "usage: q2capture [--fps N] [--from MS] [--to MS] [--frames-only] OUT\n"
    "\n"
    "Renders the demo's timeline offline, exactly as the demo draws it, one\n"
    "frame at each time t = MS_from + n * 1000 / N (rounded down to the\n"
    "millisecond) while t < MS_to, and writes the frames into the folder OUT\n"
    "(made when missing) as OUT/frame00000.jpg, OUT/frame00001.jpg, ...\n"
    "Run it in a demo folder: one holding data/script.txt (or okra_rulez.rar)\n"
    "and the music file the script names.\n"
    "\n"
    "  --fps N        frames per second of the capture, 1..1000 (default 30)\n"
    "  --from MS      first frame's timeline time in milliseconds (default 0);\n"
    "                 the music is heard from there, as with the demo's start offset\n"
    "  --to MS        capture up to this time, excluded (default: the end of the\n"
    "                 last event)\n"
    "  --frames-only  write the frames only, no video\n"
    "  --help         this text\n"
    "\n"
    "Unless --frames-only is given and when ffmpeg is on the PATH, the frames\n"
    "become OUT/capture.mp4 (H.264) with the script's music muxed in, cut where\n"
    "the demo would have it playing; without ffmpeg the command to make the\n"
    "video is printed instead (Debian package: ffmpeg).\n"
    "\n"
    "No sound device is used: the music effects see the music as heard at each\n"
    "frame's time, so every capture of the same timeline is the same.\n"
    "\n"
    "The frames are drawn with Mesa's software OpenGL. When SDL_VIDEODRIVER is\n"
    "not set, q2capture asks SDL for its \"offscreen\" driver (no display needed;\n"
    "works with Mesa's EGL) and falls back to the display named by DISPLAY when\n"
    "that fails. To use a display or Xvfb yourself, set SDL_VIDEODRIVER=x11,\n"
    "e.g.  SDL_VIDEODRIVER=x11 xvfb-run -a -s \"-screen 0 1024x768x24\" q2capture out\n"
    "\n"
    "Progress goes to standard error. The exit status is 0 when every frame\n"
    "(and the video, when made) was written, 1 on failure, 2 for a bad command\n"
    "line.\n";

// A whole decimal number, nothing around it.
bool ParseNumber(const char* text, int64_t* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || end == text) return false;
  *value = v;
  return true;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The path of an executable named name on the PATH; empty when none.
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string dirs = path;
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(begin, end - begin);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return std::string();
}

// Makes the folder when missing; false (said on stderr) when it cannot hold files.
bool PrepareOutputFolder(const std::string& out) {
  if (mkdir(out.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "q2capture: cannot make the output folder \"%s\": %s\n", out.c_str(), std::strerror(errno));
    return false;
  }
  struct stat info;
  if (stat(out.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "q2capture: \"%s\" is not a folder\n", out.c_str());
    return false;
  }
  if (access(out.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, "q2capture: cannot write into \"%s\": %s\n", out.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// The music file the music effect plays: the file name of the last music
// event read (its token was cut out of the script text when it was read).
std::string ScriptMusicFile() {
  Effect* music = FindEffect("music");
  if (!music) return std::string();
  EffectEvent* last = nullptr;
  for (EffectEvent* event = music->events; event; event = event->next) last = event;
  if (!last || !last->params) return std::string();
  const char* name = NextToken(last->params);
  return name ? std::string(name) : std::string();
}

// "12.345" for 12345 with 3 digits.
std::string Seconds(int64_t value, int digits = 3) {
  int64_t unit = digits == 6 ? 1000000 : 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%" PRId64 ".%0*" PRId64, value / unit, digits, value % unit);
  return text;
}

// Where the music is in the capture: it starts playing at playMs on the
// timeline, seekMs into the file.
struct MusicTrack {
  std::string file;
  int64_t seekMs = 0;
  int64_t playMs = -1;  // -1: never heard during the capture
};

std::vector<std::string> VideoCommand(const std::string& ffmpeg, const CaptureOptions& options, int64_t frames,
                                      const MusicTrack& music) {
  std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y",
                                   "-framerate", std::to_string(options.fps), "-i",
                                   options.out + "/frame%05d.jpg"};
  bool audio = !music.file.empty() && music.playMs >= 0;
  if (audio) {
    args.insert(args.end(), {"-ss", Seconds(music.seekMs), "-i", music.file});
  }
  args.insert(args.end(), {"-map", "0:v"});
  if (audio) args.insert(args.end(), {"-map", "1:a"});
  args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
  if (audio) {
    int64_t delay = music.playMs - options.fromMs;
    if (delay > 0) args.insert(args.end(), {"-af", "adelay=delays=" + std::to_string(delay) + ":all=1"});
    args.insert(args.end(), {"-c:a", "aac"});
  }
  // The capture's own length: frames left over from an earlier, longer
  // capture are not taken, and a longer music file is cut.
  args.insert(args.end(), {"-t", Seconds(frames * 1000000 / options.fps, 6), options.out + "/capture.mp4"});
  return args;
}

std::string ShellQuoted(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_./:=%+,-", c)) plain = false;
  if (plain) return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeVideo(const CaptureOptions& options, int64_t frames, const MusicTrack& music) {
  std::string ffmpeg = FindOnPath("ffmpeg");
  if (ffmpeg.empty()) {
    std::vector<std::string> args = VideoCommand("ffmpeg", options, frames, music);
    std::string line;
    for (const std::string& arg : args) line += (line.empty() ? "" : " ") + ShellQuoted(arg);
    std::fprintf(stderr,
                 "q2capture: ffmpeg is not on the PATH, so no video was made (Debian package: ffmpeg).\n"
                 "To make it, run here:\n  %s\n",
                 line.c_str());
    return true;
  }
  std::fprintf(stderr, "q2capture: making %s/capture.mp4 with %s\n", options.out.c_str(), ffmpeg.c_str());
  int status = Run(VideoCommand(ffmpeg, options, frames, music));
  if (status != 0) {
    std::fprintf(stderr, "q2capture: ffmpeg failed (status %d); the frames are kept in %s\n", status,
                 options.out.c_str());
    return false;
  }
  std::fprintf(stderr, "q2capture: wrote %s/capture.mp4\n", options.out.c_str());
  return true;
}

// Opens the capture window: the offscreen driver when none was named,
// the display when that gives no GL context.
std::unique_ptr<GLWindow> OpenCaptureWindow() {
  DisplayChoice windowed;
  windowed.fullscreen = 0;
  bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto window = std::make_unique<GLWindow>("Quillotrope 2", 0, &windowed);
  if (window->quit && !chosen) {
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    std::fprintf(stderr, "q2capture: no offscreen OpenGL context; trying the display\n");
    window = std::make_unique<GLWindow>("Quillotrope 2", 0, &windowed);
  }
  return window;
}

class Progress {
 public:
  Progress(int64_t total, int fps) : total_(total), fps_(fps), tty_(isatty(2) != 0) {}
  void Frame(int64_t n, int64_t t) {
    bool last = n + 1 == total_;
    if (!tty_ && !last && n % fps_ != 0) return;
    std::fprintf(stderr, "%sq2capture: frame %" PRId64 " of %" PRId64 " (t = %" PRId64 " ms)%s", tty_ ? "\r" : "",
                 n + 1, total_, t, tty_ && !last ? "" : "\n");
  }

 private:
  int64_t total_;
  int fps_;
  bool tty_;
};

}  // namespace

const char* CaptureUsage() { return kUsage; }

bool ParseCaptureArgs(int argc, const char* const* argv, CaptureOptions* options, std::string* error) {
  *options = CaptureOptions();
  bool haveOut = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    auto takeNumber = [&](int64_t* number) {
      if (!hasValue) {
        if (i + 1 >= argc) return Fail(error, arg + " needs a number");
        value = argv[++i];
      }
      if (!ParseNumber(value.c_str(), number)) return Fail(error, arg + ": \"" + value + "\" is not a whole number");
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--frames-only" && !hasValue) {
      options->framesOnly = true;
    } else if (arg == "--fps") {
      int64_t fps = 0;
      if (!takeNumber(&fps)) return false;
      if (fps < 1 || fps > kMaxFps) return Fail(error, "--fps must be between 1 and 1000");
      options->fps = static_cast<int>(fps);
    } else if (arg == "--from") {
      if (!takeNumber(&options->fromMs)) return false;
      if (options->fromMs < 0 || options->fromMs > INT32_MAX) return Fail(error, "--from must be 0 or more milliseconds");
    } else if (arg == "--to") {
      if (!takeNumber(&options->toMs)) return false;
      if (options->toMs < 0 || options->toMs > INT32_MAX) return Fail(error, "--to must be 0 or more milliseconds");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail(error, "unknown option " + arg);
    } else if (haveOut) {
      return Fail(error, "only one output folder, please (\"" + options->out + "\" and \"" + arg + "\")");
    } else {
      options->out = arg;
      haveOut = true;
    }
  }
  if (options->help) return true;
  if (!haveOut || options->out.empty()) return Fail(error, "no output folder given");
  if (options->toMs >= 0 && options->toMs <= options->fromMs) return Fail(error, "--to must come after --from");
  return true;
}

int64_t CaptureFrameTime(const CaptureOptions& options, int64_t n) {
  return options.fromMs + n * 1000 / options.fps;
}

int64_t CaptureFrameCount(const CaptureOptions& options, int64_t toMs) {
  if (toMs <= options.fromMs) return 0;
  // The first n with from + floor(n * 1000 / fps) >= to is ceil((to - from) * fps / 1000).
  return ((toMs - options.fromMs) * options.fps + 999) / 1000;
}

std::string CaptureFramePath(const std::string& out, int64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame%05" PRId64 ".jpg", n);
  return out + name;
}

int CaptureMain(int argc, const char* const* argv) {
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "q2capture: %s\n(q2capture --help tells more)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!PrepareOutputFolder(options.out)) return 1;

  // The music is heard at each frame's time, not played.
  AudioLibrary::UseManualClock(true);
  AudioLibrary::SetManualTimeMs(options.fromMs);
  StartOffset = static_cast<int>(options.fromMs);

  std::unique_ptr<GLWindow> window = OpenCaptureWindow();
  if (window->quit) {
    std::fprintf(stderr, "q2capture: no OpenGL window could be made (see q2capture --help)\n");
    return 1;
  }

  std::vector<std::unique_ptr<Effect>> effects = CreateEffects();
  char* script = LoadScript();
  int status = 0;
  int64_t frames = 0;
  MusicTrack music;
  if (!script) {
    std::fprintf(stderr, "q2capture: no timeline here: data/script.txt (or okra_rulez.rar) is missing or empty\n");
    status = 1;
  } else {
    int64_t to = options.toMs >= 0 ? options.toMs : LastEventEnd();
    frames = CaptureFrameCount(options, to);
    if (frames == 0) {
      std::fprintf(stderr, "q2capture: nothing to capture: the timeline ends at %" PRId64 " ms, before --from\n", to);
      status = 1;
    }
  }

  if (status == 0) {
    music.file = ScriptMusicFile();
    music.seekMs = options.fromMs;
    LoadEffects(*window);
    int maxLayer = HighestLayer();
    std::vector<unsigned char> pixels(static_cast<size_t>(window->width) * window->height * 3);
    Progress progress(frames, options.fps);
    std::fprintf(stderr, "q2capture: %" PRId64 " frames at %d fps into %s\n", frames, options.fps,
                 options.out.c_str());
    for (int64_t n = 0; n < frames && status == 0; ++n) {
      // As in the demo: the previous frame is presented, then the next drawn.
      window->PumpFrame();
      if (window->quit) {
        std::fprintf(stderr, "q2capture: the window was closed; capture stopped\n");
        status = 1;
        break;
      }
      int64_t t = CaptureFrameTime(options, n);
      AudioLibrary::SetManualTimeMs(t);
      RenderFrame(static_cast<int>(t), maxLayer);
      if (music.playMs < 0 && CurrentMusicChannel && CurrentMusicChannel->state == kMusicPlaying) music.playMs = t;
      ReadBackFrame(*window, pixels.data());
      std::string path = CaptureFramePath(options.out, n);
      if (!WriteJpegFile(path.c_str(), pixels.data(), window->width, -window->height, 3, kJpegQuality)) {
        std::fprintf(stderr, "q2capture: cannot write \"%s\"\n", path.c_str());
        status = 1;
        break;
      }
      progress.Frame(n, t);
    }
  }

  FreeEffects();
  window->Shutdown();
  ClearRegistry();
  effects.clear();
  window.reset();
  std::free(script);
  AudioLibrary::UseManualClock(false);

  if (status == 0 && !options.framesOnly && !MakeVideo(options, frames, music)) status = 1;
  return status;
}
