#include "core/DemoDriver.h"

#include <cstdio>
#include <cstdlib>

#include "core/CommandLine.h"
#include "core/LoadingScreen.h"
#include "core/Script.h"
#include "display/GLWindow.h"
#include "platform/Clock.h"

int StartOffset = 0;

int ParseStartOffset(const char* commandLine) { return commandLine ? std::atoi(commandLine) : 0; }

void LoadEffects(GLWindow& window) {
  float total = 0;
  for (Effect* effect = RegistryHead(); effect; effect = effect->next)
    if (effect->events) total += 1;
  float done = 0;

  PrepareLoadingScreen();
  for (Effect* effect = RegistryHead(); effect; effect = effect->next) {
    if (!effect->events) continue;
    float progress = 0;
    do {
      if (window.quit) {
        ReleaseLoadingScreen();
        return;
      }
      window.PumpFrame();
      progress = effect->Load();
      DrawLoadingFrame(progress, done, total);
    } while (progress < 1.0f);
    done += 1;
  }
  ReleaseLoadingScreen();
}

void PlayTimeline(GLWindow& window) {
  int maxLayer = HighestLayer();
  int end = LastEventEnd();
  int t0 = ClockMs();
  int t = 0;
  if (window.quit) return;
  while (t < end) {
    SleepMs(1);
    window.PumpFrame();
    t = ClockMs() - t0 + StartOffset;
    RenderFrame(t, maxLayer);
    if (window.quit) break;
  }
}

void FreeEffects() {
  for (Effect* effect = RegistryHead(); effect; effect = effect->next) effect->Free();
}

int DemoMain(const DemoOptions& options) {
  StartOffset = options.startOffset;

  GLWindow window("Quillotrope 2", 1, options.showLauncher ? nullptr : &options.display);
  if (window.quit) return window.failed ? 1 : 0;
  // What the launcher or the options chose, for whoever runs the demo.
  std::printf("Display %s, %d bits\n", window.fullscreen ? "fullscreen" : "in a window", window.colorDepth);
  std::fflush(stdout);

  std::vector<std::unique_ptr<Effect>> effects = CreateEffects();
  LoadScript();

  LoadEffects(window);
  PlayTimeline(window);

  FreeEffects();
  window.Shutdown();
  ClearRegistry();
  return 0;
}
