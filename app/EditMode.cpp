#include <cstdio>
#include <memory>
#include <string>

#include "app/EditSession.h"
#include "display/GLWindow.h"
#include "platform/Clock.h"
#include "platform/FileWatch.h"

namespace {

constexpr int kStepMs = 5000;
constexpr int kSmallStepMs = 1000;

// Applies one authoring key; true when the effects were rebuilt.
bool HandleKey(EditSession& session, PlatformEventKind key) {
  switch (key) {
    case PlatformEventKind::PauseKey:
      session.SetPaused(!session.Paused());
      return false;
    case PlatformEventKind::StepBack: session.JumpTo(session.Time() - kStepMs); return true;
    case PlatformEventKind::StepForward: session.JumpTo(session.Time() + kStepMs); return true;
    case PlatformEventKind::SmallStepBack: session.JumpTo(session.Time() - kSmallStepMs); return true;
    case PlatformEventKind::SmallStepForward: session.JumpTo(session.Time() + kSmallStepMs); return true;
    case PlatformEventKind::HomeKey: session.JumpTo(0); return true;
    case PlatformEventKind::ReloadKey: session.Reload(); return true;
    default: return false;
  }
}

}  // namespace

int EditMain(int startMs, bool watch) {
  // Every jump draws what a run started there draws, whatever the day.
  FixCalendarTime(kEditCalendarTime);
  DisplayChoice windowed;
  windowed.fullscreen = 0;
  GLWindow window("Quillotrope 2", 1, &windowed);
  if (window.quit) return window.failed ? 1 : 0;
  window.collectAuthoringKeys = true;

  std::unique_ptr<FileWatch> dataWatch;
  if (watch) dataWatch = std::make_unique<FileWatch>("data");
  {
    EditSession session(window);
    session.JumpTo(startMs);
    int last = ClockMs();
    std::string title;
    while (!window.quit) {
      SleepMs(1);
      window.PumpFrame();
      bool rebuilt = false;
      for (PlatformEventKind key : window.authoringKeys) rebuilt = HandleKey(session, key) || rebuilt;
      window.authoringKeys.clear();
      if (dataWatch && dataWatch->Changed(ClockMs())) {
        std::fprintf(stderr, "edit: a file under data/ changed; reloading at %d ms\n", session.Time());
        session.Reload();
        rebuilt = true;
      }
      if (window.quit) break;
      // After a rebuild the first frame is the one at the time jumped to;
      // the loading took no time on the timeline.
      int now = ClockMs();
      if (!rebuilt) session.Advance(now - last);
      last = now;
      session.DrawFrame();
      if (session.Title() != title) {
        title = session.Title();
        window.SetTitle(title.c_str());
      }
    }
  }
  window.Shutdown();
  return 0;
}
