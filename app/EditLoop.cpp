#include <cstdio>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "app/EditKeys.h"
#include "app/EditLoop.h"
#include "app/EditSession.h"
#include "core/DemoDriver.h"
#include "platform/Clock.h"

std::unique_ptr<GLWindow> OpenEditWindow(const PresentationChoice& presentation) {
  DisplayChoice windowed;
  windowed.fullscreen = 0;
  return std::make_unique<GLWindow>("Quillotrope 2", 1, &windowed, presentation);
}

EditLoop::EditLoop(GLWindow& window, int startMs, bool watch) : window_(window), session_(window) {
  // Every jump draws what a run started there draws, whatever the day.
  FixCalendarTime(kEditCalendarTime);
  window_.collectAuthoringKeys = true;
  if (watch) dataWatch_ = std::make_unique<FileWatch>("data");
  session_.JumpTo(startMs);
  last_ = ClockMs();
  Step();
}

void EditLoop::Present() {
  SleepMs(1);
  if (held_)
    window_.PumpHeldFrame();
  else
    window_.PumpFrame();
}

void EditLoop::Step() {
  if (window_.quit) return;
  // Taken out before they are handled: the rebuild below pumps the window
  // while it loads, and keys pressed meanwhile wait for the next pass.
  std::vector<PlatformEventKind> keys;
  keys.swap(window_.authoringKeys);
  EditKeyPlan plan = FoldEditKeys(keys, session_.Time());
  if (plan.togglePause) session_.SetPaused(!session_.Paused());
  if (dataWatch_ && dataWatch_->Changed(ClockMs())) {
    std::fprintf(stderr, "edit: a file under data/ changed; reloading at %d ms\n", plan.target);
    plan.rebuild = true;
  }
  bool rebuilt = plan.rebuild;
  if (rebuilt) session_.JumpTo(plan.target);
  if (window_.quit) return;
  // After a rebuild the first frame is the one at the time jumped to; the
  // loading took no time on the timeline.
  int now = ClockMs();
  if (!rebuilt) session_.Advance(now - last_);
  last_ = now;
  bool held = session_.Paused() && !rebuilt && drawnAt_ == session_.Time() && window_.KeepsDrawnFrame() &&
              drawnInTarget_ == window_.TargetsMade();
  held_ = held;
  if (!held) {
    session_.DrawFrame();
    drawnAt_ = session_.Time();
    drawnInTarget_ = window_.TargetsMade();
  }
  if (session_.Title() != title_) {
    title_ = session_.Title();
    window_.SetTitle(title_.c_str());
  }
}

int EditMain(const DemoOptions& options) {
  std::unique_ptr<GLWindow> window = OpenEditWindow(options.presentation);
  if (window->quit) return window->failed ? 1 : 0;
  std::printf("Display in a window, %d bits\n", window->colorDepth);
  std::printf("%s\n", window->PresentationLine().c_str());
  std::fflush(stdout);
  {
    EditLoop loop(*window, options.startOffset, options.watch);
    while (!window->quit) loop.Pass();
  }
  window->Shutdown();
  return 0;
}
