#include "core/DemoDriver.h"

#include "core/LoadingScreen.h"
#include "core/Script.h"
#include "display/GLWindow.h"
#include "platform/Clock.h"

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
