#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EditKeys.h"
#include "app/EditSession.h"
#include "display/GLWindow.h"
#include "platform/Clock.h"
#include "platform/FileWatch.h"

int EditMain(int startMs, bool watch) {
  // Every jump draws what a run started there draws, whatever the day.
  FixCalendarTime(kEditCalendarTime);
  DisplayChoice windowed;
  windowed.fullscreen = 0;
  GLWindow window("Quillotrope 2", 1, &windowed, ProgramPresentation());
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
      // Taken out before they are handled: the rebuild below pumps the
      // window while it loads, and keys pressed meanwhile wait for the
      // next pass.
      std::vector<PlatformEventKind> keys;
      keys.swap(window.authoringKeys);
      EditKeyPlan plan = FoldEditKeys(keys, session.Time());
      if (plan.togglePause) session.SetPaused(!session.Paused());
      if (dataWatch && dataWatch->Changed(ClockMs())) {
        std::fprintf(stderr, "edit: a file under data/ changed; reloading at %d ms\n", plan.target);
        plan.rebuild = true;
      }
      bool rebuilt = plan.rebuild;
      if (rebuilt) session.JumpTo(plan.target);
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
