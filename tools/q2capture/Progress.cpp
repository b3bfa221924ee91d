/*
 * Frame measures the time since construction and decides whether an update is due; Line turns the
 * counts and seconds into text. The last frame is shown regardless of the throttling.
 */
#include "Progress.h"

#include <cinttypes>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace {
// The terminal line is redrawn at most this often.
constexpr int64_t kRedrawIntervalNs = 100000000;  // 100 ms
constexpr double kNsPerSecond = 1e9;
}  // namespace

Progress::Progress(int64_t total, const char* verb, FILE* out)
    : total_(total), verb_(verb), out_(out), terminal_(IsTerminal(out)), begin_(ClockNs()), lastShown_(begin_) {}

std::string Progress::Line(int64_t done, int64_t total, double seconds) {
  // Zero elapsed time gives a rate of 0, which leaves out the rate and the time left.
  double fps = seconds > 0 ? done / seconds : 0;
  char text[128];
  int length = std::snprintf(text, sizeof text, "frame %" PRId64 "/%" PRId64 "  %3d%%", done, total,
                             total > 0 ? static_cast<int>(done * 100 / total) : 100);
  if (fps > 0) {
    // Rounded to whole seconds: 100 of 2000 frames after 4 s is 25 fps, so 1900 / 25 = 76 s, shown
    // as 1:16.
    int64_t left = static_cast<int64_t>((total - done) / fps + 0.5);
    std::snprintf(text + length, sizeof text - length, "  %.1f fps  %" PRId64 ":%02d left", fps, left / 60,
                  static_cast<int>(left % 60));
  }
  return text;
}

void Progress::Frame(int64_t n) {
  int64_t done = n + 1;
  bool last = done >= total_;
  int64_t now = ClockNs();
  double seconds = static_cast<double>(now - begin_) / kNsPerSecond;
  if (terminal_) {
    if (!last && now - lastShown_ < kRedrawIntervalNs) return;
    lastShown_ = now;
    // \033[K clears what a longer earlier line left behind.
    std::fprintf(out_, "\rq2capture: %s %s\033[K%s", verb_, Line(done, total_, seconds).c_str(), last ? "\n" : "");
  } else {
    // Whole-number test for a tenth reached: of 25 frames, the 3rd is the first to print, as 30 >=
    // 25.
    if (!last && done * 10 < nextTenth_ * total_) return;
    while (nextTenth_ * total_ <= done * 10) ++nextTenth_;
    std::fprintf(out_, "q2capture: %s %s\n", verb_, Line(done, total_, seconds).c_str());
  }
  std::fflush(out_);
}
