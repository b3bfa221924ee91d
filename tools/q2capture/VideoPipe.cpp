#include "VideoPipe.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// H.264 at a quality where the software-rendered strokes stay crisp. The
// encoder's fastest preset: on two cores encoding otherwise costs more
// processor time than drawing (at 640 × 480 "veryfast" takes about three
// times as long); its files are about twice as large.
const char kPreset[] = "ultrafast";
const char kQuality[] = "18";  // constant rate factor; lower is better
// A pipe that holds a whole frame lets drawing and encoding overlap.
constexpr size_t kPipeBytes = 1 << 20;

// "12.345" for 12345 with 3 digits.
std::string Seconds(int64_t value, int digits) {
  int64_t unit = digits == 6 ? 1000000 : 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%" PRId64 ".%0*" PRId64, value / unit, digits, value % unit);
  return text;
}

}  // namespace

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
  std::string error;
  if (!ffmpeg_.Start(VideoCommand(ffmpeg, format, music, out), kPipeBytes, &error)) {
    std::fprintf(stderr, "q2capture: %s\n", error.c_str());
    return false;
  }
  started_ = true;
  return true;
}

bool VideoPipe::Write(const unsigned char* bottomUpRows) {
  if (!started_) return false;
  size_t rowBytes = static_cast<size_t>(format_.width) * 3;
  for (int y = 0; y < format_.height; ++y)
    std::memcpy(&topDown_[y * rowBytes], bottomUpRows + (format_.height - 1 - y) * rowBytes, rowBytes);
  if (!ffmpeg_.WriteInput(topDown_.data(), topDown_.size())) {
    std::fprintf(stderr, "q2capture: ffmpeg stopped reading the frames\n");
    return false;
  }
  return true;
}

bool VideoPipe::Finish() {
  if (!started_) return false;
  started_ = false;
  int status = -1;
  bool ok = ffmpeg_.Wait(&status);
  if (!ok) std::fprintf(stderr, "q2capture: ffmpeg failed (status %d)\n", status);
  return ok;
}
