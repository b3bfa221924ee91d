#include "app/DemoMain.h"

#include <cstdio>
#include <cstdlib>

#include "app/CommandLine.h"
#include "core/DemoDriver.h"
#include "core/Script.h"
#include "display/GLWindow.h"
#include "resources/DataFiles.h"

int DemoMain(const DemoOptions& options) {
  StartOffset = options.startOffset;

  GLWindow window("Quillotrope 2", 1, options.showLauncher ? nullptr : &options.display, options.presentation);
  if (window.quit) return window.failed ? 1 : 0;
  // What the launcher or the options chose, for whoever runs the demo, and
  // how the frames reach the screen.
  std::printf("Display %s, %d bits\n", window.askedFullscreen ? "fullscreen" : "in a window", window.colorDepth);
  std::printf("%s\n", window.PresentationLine().c_str());
  std::fflush(stdout);

  // One pass is one run of the timeline; with --loop the next pass starts
  // from 0 as a fresh run: effects, script and music made anew.
  for (int pass = 1;; ++pass) {
    std::vector<std::unique_ptr<Effect>> effects = CreateEffects();
    // Nothing to play ends the run at once, but never without a word.
    char* script = LoadScript();  // the events point into it until the end of the pass
    if (pass == 1 && !script) {
      std::fprintf(stderr,
                   "quillotrope2: no timeline: \"script.txt\" is missing or empty in data/ and cannot be read from "
                   "\"%s\"; nothing to play\n",
                   kDataArchive);
    } else if (pass == 1 && LastEventEnd() <= 0) {
      std::fprintf(stderr, "quillotrope2: the timeline in \"script.txt\" has no event to play\n");
    }

    LoadEffects(window);
    PlayTimeline(window, options.screenshotTimes);

    FreeEffects();
    // An empty timeline would only load again and again.
    bool again = options.loop && !window.quit && LastEventEnd() > 0;
    ClearRegistry();
    effects.clear();
    std::free(script);
    if (!again) break;
    StartOffset = 0;
    std::printf("Loop: pass %d from 0 ms\n", pass + 1);
    std::fflush(stdout);
  }
  window.Shutdown();
  return 0;
}
