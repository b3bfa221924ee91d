#include "VideoPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// H.264 at a quality where the software-rendered strokes stay crisp. The
// encoder's fastest preset: on two cores encoding otherwise costs more
// processor time than drawing (at 640 × 480 "veryfast" takes about three
// times as long); its files are about twice as large.
const char kPreset[] = "ultrafast";
const char kQuality[] = "18";  // constant rate factor; lower is better
// A pipe that holds a whole frame lets drawing and encoding overlap.
constexpr int kPipeBytes = 1 << 20;

// "12.345" for 12345 with 3 digits.
std::string Seconds(int64_t value, int digits) {
  int64_t unit = digits == 6 ? 1000000 : 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%" PRId64 ".%0*" PRId64, value / unit, digits, value % unit);
  return text;
}

// SIGPIPE would end the capture when ffmpeg fails; a failed write says it instead.
struct sigaction previousPipeAction;
bool pipeSignalIgnored = false;

void IgnorePipeSignal() {
  if (pipeSignalIgnored) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  pipeSignalIgnored = sigaction(SIGPIPE, &ignore, &previousPipeAction) == 0;
}

void RestorePipeSignal() {
  if (pipeSignalIgnored) sigaction(SIGPIPE, &previousPipeAction, nullptr);
  pipeSignalIgnored = false;
}

}  // namespace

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

std::vector<std::string> VideoCommand(const std::string& ffmpeg, const VideoFormat& format, const MusicTrack& music,
                                      const std::string& out) {
  std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "rgb24",
                                   "-video_size", std::to_string(format.width) + "x" + std::to_string(format.height),
                                   "-framerate", std::to_string(format.fps), "-i", "pipe:0"};
  bool audio = !music.file.empty() && music.playMs >= 0;
  if (audio) args.insert(args.end(), {"-ss", Seconds(music.seekMs, 3), "-i", music.file});
  args.insert(args.end(), {"-map", "0:v"});
  if (audio) args.insert(args.end(), {"-map", "1:a"});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", kPreset, "-crf", kQuality, "-pix_fmt", "yuv420p"});
  if (audio) {
    int64_t delay = music.playMs - format.fromMs;
    if (delay > 0) args.insert(args.end(), {"-af", "adelay=delays=" + std::to_string(delay) + ":all=1"});
    args.insert(args.end(), {"-c:a", "aac"});
  }
  // The capture's own length: a longer music file is cut.
  args.insert(args.end(), {"-t", Seconds(format.frames * 1000000 / format.fps, 6), "-movflags", "+faststart", out});
  return args;
}

VideoPipe::~VideoPipe() { Finish(); }

bool VideoPipe::Start(const VideoFormat& format, const MusicTrack& music, const std::string& out) {
  std::string ffmpeg = FindOnPath("ffmpeg");
  if (ffmpeg.empty()) {
    std::fprintf(stderr, "q2capture: ffmpeg is not on the PATH, so no video can be made (Debian package: ffmpeg)\n");
    return false;
  }
  format_ = format;
  topDown_.resize(static_cast<size_t>(format.width) * format.height * 3);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "q2capture: no pipe to ffmpeg: %s\n", std::strerror(errno));
    return false;
  }
  fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only costs overlap

  std::vector<std::string> args = VideoCommand(ffmpeg, format, music, out);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  std::fflush(nullptr);
  int failed = posix_spawn(&child_, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (failed != 0) {
    close(ends[1]);
    child_ = -1;
    std::fprintf(stderr, "q2capture: cannot start %s: %s\n", ffmpeg.c_str(), std::strerror(failed));
    return false;
  }
  input_ = ends[1];
  IgnorePipeSignal();
  return true;
}

bool VideoPipe::Write(const unsigned char* bottomUpRows) {
  if (input_ < 0) return false;
  size_t rowBytes = static_cast<size_t>(format_.width) * 3;
  for (int y = 0; y < format_.height; ++y)
    std::memcpy(&topDown_[y * rowBytes], bottomUpRows + (format_.height - 1 - y) * rowBytes, rowBytes);
  const unsigned char* data = topDown_.data();
  size_t left = topDown_.size();
  while (left > 0) {
    ssize_t sent = write(input_, data, left);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      std::fprintf(stderr, "q2capture: ffmpeg stopped reading the frames\n");
      return false;
    }
    data += sent;
    left -= static_cast<size_t>(sent);
  }
  return true;
}

bool VideoPipe::Finish() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (child_ < 0) return false;
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
  }
  child_ = -1;
  RestorePipeSignal();
  bool ok = waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::fprintf(stderr, "q2capture: ffmpeg failed (status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return ok;
}
