#include "Capture.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/DemoMain.h"
#include "BenchChart.h"
#include "BenchRecorder.h"
#include "BenchReport.h"
#include "PngFile.h"
#include "Progress.h"
#include "VideoPipe.h"
#include "core/DemoDriver.h"
#include "core/Effect.h"
#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/PictureFit.h"
#include "display/Screenshot.h"
#include "music/AudioLibrary.h"
#include "music/MusicPlayer.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

// Makes the folder when missing; false (said on stderr) when it cannot hold files.
bool PrepareOutputFolder(const std::string& dir) {
  std::string error;
  if (MakeWritableFolder(dir, &error)) return true;
  std::fprintf(stderr, "q2capture: %s\n", error.c_str());
  return false;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file && std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "q2capture: cannot write \"%s\"\n", path.c_str());
  return written;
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

// Opens the capture window: the offscreen driver when none was named,
// the display when that gives no GL context.
std::unique_ptr<GLWindow> OpenCaptureWindow(int scale) {
  DisplayChoice windowed;
  windowed.fullscreen = 0;
  // Frames are drawn as fast as they can be, with no refresh to wait for;
  // at scale 1 into the hidden 640 x 480 window itself (see
  // PresentationChoice), at larger scales into the offscreen target.
  PresentationChoice unpaced;
  unpaced.vsync = false;
  unpaced.offscreenTarget = scale > 1;
  unpaced.scale = scale;
  bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto window = std::make_unique<GLWindow>("Quillotrope 2", 0, &windowed, unpaced);
  if (window->quit && !chosen) {
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    std::fprintf(stderr, "q2capture: no offscreen OpenGL context; trying the display\n");
    window = std::make_unique<GLWindow>("Quillotrope 2", 0, &windowed, unpaced);
  }
  return window;
}

// The frame as written: the drawn picture itself, or laid into the size
// --size asks for (in *sized).
const unsigned char* FrameToWrite(const GLWindow& window, const CaptureOptions& options,
                                  const std::vector<unsigned char>& pixels, std::vector<unsigned char>* sized) {
  if (options.width == window.FrameWidth() && options.height == window.FrameHeight()) return pixels.data();
  sized->resize(static_cast<size_t>(options.width) * options.height * 3);
  PlacePicture(pixels.data(), window.FrameWidth(), window.FrameHeight(), sized->data(), options.width,
               options.height);
  return sized->data();
}

// One frame as the demo draws it: the previous frame is presented, then the
// frame at t drawn with the music heard at t. False when the window closed.
bool DrawFrame(GLWindow& window, int64_t t, int maxLayer) {
  window.PumpFrame();
  if (window.quit) {
    std::fprintf(stderr, "q2capture: the window was closed; stopped\n");
    return false;
  }
  AudioLibrary::SetManualTimeMs(t);
  RenderFrame(static_cast<int>(t), maxLayer);
  return true;
}

// The frame of --frame: the capture's frames before it are drawn first,
// for the effects that carry on from one frame to the next.
int CaptureOneFrame(GLWindow& window, const CaptureOptions& options) {
  int maxLayer = HighestLayer();
  int64_t before = CaptureFrameCount(options, options.frameMs);
  Progress progress(before + 1, "drawing up to the frame:");
  for (int64_t n = 0; n < before; ++n) {
    if (!DrawFrame(window, CaptureFrameTime(options, n), maxLayer)) return 1;
    progress.Frame(n);
  }
  if (!DrawFrame(window, options.frameMs, maxLayer)) return 1;
  progress.Frame(before);
  std::vector<unsigned char> pixels(static_cast<size_t>(window.FrameWidth()) * window.FrameHeight() * 3);
  ReadBackFrame(window, pixels.data());
  std::vector<unsigned char> sized;
  const unsigned char* frame = FrameToWrite(window, options, pixels, &sized);
  if (!WritePngFile(options.out.c_str(), frame, options.width, options.height)) return 1;
  std::fprintf(stderr, "q2capture: wrote %s (the frame at %" PRId64 " ms)\n", options.out.c_str(), options.frameMs);
  return 0;
}

// The video and/or the PNG frames.
int CaptureFrames(GLWindow& window, const CaptureOptions& options, int64_t frames) {
  bool video = !options.out.empty();
  int maxLayer = HighestLayer();

  MusicTrack music;
  music.file = ScriptMusicFile();
  music.seekMs = options.fromMs;
  if (CurrentMusicChannel) music.playMs = MusicStartMs(options, frames);
  VideoPipe pipe;
  if (video) {
    VideoFormat format;
    format.width = options.width;
    format.height = options.height;
    format.fps = options.fps;
    format.fromMs = options.fromMs;
    format.frames = frames;
    if (!pipe.Start(format, music, options.out)) return 1;
  }

  std::vector<unsigned char> pixels(static_cast<size_t>(window.FrameWidth()) * window.FrameHeight() * 3);
  std::vector<unsigned char> sized;
  Progress progress(frames, "capturing");
  int64_t heardFrom = -1;
  for (int64_t n = 0; n < frames; ++n) {
    int64_t t = CaptureFrameTime(options, n);
    if (!DrawFrame(window, t, maxLayer)) return 1;
    if (heardFrom < 0 && CurrentMusicChannel && CurrentMusicChannel->state == 0) heardFrom = t;
    ReadBackFrame(window, pixels.data());
    const unsigned char* frame = FrameToWrite(window, options, pixels, &sized);
    if (!options.framesDir.empty()) {
      std::string path = CaptureFramePath(options.framesDir, n);
      if (!WritePngFile(path.c_str(), frame, options.width, options.height)) return 1;
    }
    if (video && !pipe.Write(frame)) {
      pipe.Finish();
      return 1;
    }
    progress.Frame(n);
  }
  if (!video) return 0;
  if (heardFrom != music.playMs)
    std::fprintf(stderr, "q2capture: the music started at %" PRId64 " ms, not %" PRId64 " ms as laid out; "
                         "the video's sound is out of step\n", heardFrom, music.playMs);
  if (!pipe.Finish()) return 1;
  std::fprintf(stderr, "q2capture: wrote %s (%" PRId64 " frames at %d fps%s)\n", options.out.c_str(), frames,
               options.fps, music.playMs >= 0 ? ", with the music" : ", no music heard");
  return 0;
}

int Bench(GLWindow& window, const CaptureOptions& options, int64_t frames, int64_t toMs) {
  int maxLayer = HighestLayer();
  BenchResults results;
  results.fps = options.fps;
  results.fromMs = options.fromMs;
  results.toMs = toMs;
  results.width = window.FrameWidth();
  results.height = window.FrameHeight();
  {
    BenchRecorder recorder(&results);
    Progress progress(frames, "timing");
    for (int64_t n = 0; n < frames; ++n) {
      int64_t t = CaptureFrameTime(options, n);
      recorder.BeginFrame(t);
      if (!DrawFrame(window, t, maxLayer)) return 1;
      recorder.EndFrame();
      progress.Frame(n);
    }
  }
  PrintBenchTable(results, stdout);
  std::fflush(stdout);
  bool written = true;
  if (!options.jsonPath.empty()) written = WriteTextFile(options.jsonPath, BenchJson(results)) && written;
  if (!options.chartPath.empty()) written = WriteTextFile(options.chartPath, BenchChartSvg(results)) && written;
  return written ? 0 : 1;
}

}  // namespace

int64_t MusicStartMs(const CaptureOptions& options, int64_t frames) {
  Effect* music = FindEffect("music");
  if (!music) return -1;
  for (int64_t n = 0; n < frames; ++n) {
    int64_t t = CaptureFrameTime(options, n);
    for (EffectEvent* event = music->events; event; event = event->next)
      if (event->layer >= 0 && event->IsActive(static_cast<int>(t))) return t;
  }
  return -1;
}

int CaptureMain(int argc, const char* const* argv) {
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "q2capture: %s\n(q2capture --help tells more)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(CaptureUsage(), stdout);
    return 0;
  }
  bool video = options.mode == CaptureMode::kCapture && !options.out.empty();
  if (video && FindOnPath("ffmpeg").empty()) {
    std::fprintf(stderr, "q2capture: ffmpeg is not on the PATH, so no video can be made (Debian package: ffmpeg)\n");
    return 1;
  }
  if (!options.framesDir.empty() && !PrepareOutputFolder(options.framesDir)) return 1;

  // Whatever the day and the sound device, every run draws the same frames:
  // the calendar time is fixed and the music is heard at each frame's time.
  FixCalendarTime(options.seed);
  AudioLibrary::UseManualClock(true);
  AudioLibrary::SetManualTimeMs(options.fromMs);
  StartOffset = static_cast<int>(options.fromMs);

  std::unique_ptr<GLWindow> window = OpenCaptureWindow(options.scale);
  if (window->quit) {
    std::fprintf(stderr, "q2capture: no OpenGL window could be made (see q2capture --help)\n");
    return 1;
  }
  if (window->scale != options.scale)
    std::fprintf(stderr, "q2capture: cannot draw at scale %d here (%s)\n", options.scale, window->scaleReason.c_str());

  std::vector<std::unique_ptr<Effect>> effects = CreateEffects();
  char* script = LoadScript();
  int status = 0;
  int64_t frames = 0, to = 0;
  if (!script) {
    std::fprintf(stderr, "q2capture: no timeline here: data/script.txt (or okra_rulez.rar) is missing or empty\n");
    status = 1;
  } else {
    int end = LastEventEnd();
    to = options.toMs >= 0 ? options.toMs : end;
    frames = CaptureFrameCount(options, to);
    int64_t first = options.mode == CaptureMode::kSingleFrame ? options.frameMs : options.fromMs;
    if (first >= end) {
      std::fprintf(stderr, "q2capture: nothing to draw: the timeline ends at %d ms, not after %" PRId64 " ms\n", end,
                   first);
      status = 1;
    }
  }

  if (status == 0) {
    LoadEffects(*window);
    if (window->quit) {
      std::fprintf(stderr, "q2capture: the window was closed while loading\n");
      status = 1;
    } else if (options.mode == CaptureMode::kBench) {
      status = Bench(*window, options, frames, to);
    } else if (options.mode == CaptureMode::kSingleFrame) {
      status = CaptureOneFrame(*window, options);
    } else {
      status = CaptureFrames(*window, options, frames);
    }
  }

  FreeEffects();
  window->Shutdown();
  ClearRegistry();
  effects.clear();
  window.reset();
  std::free(script);
  AudioLibrary::UseManualClock(false);
  return status;
}
