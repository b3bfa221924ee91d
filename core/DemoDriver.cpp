#include "core/DemoDriver.h"

#include <cstdio>
#include <string>

#include "core/LoadingScreen.h"
#include "core/Script.h"
#include "display/GLWindow.h"
#include "display/Screenshot.h"
#include "platform/Clock.h"

void LoadEffects(GLWindow& window, LoadingScreenShow show) {
  float total = 0;
  for (Effect* effect = RegistryHead(); effect; effect = effect->next)
    if (effect->events) total += 1;
  float done = 0;

  const int begin = ClockMs();
  int lastShown = begin - kLoadingFrameMs;
  bool frameWaiting = false;  // a loading frame is drawn and not yet presented
  auto drawsNow = [&]() {
    if (show == LoadingScreenShow::EveryShare) return true;
    int now = ClockMs();
    return now - begin >= kQuickLoadMs && now - lastShown >= kLoadingFrameMs;
  };

  // The last loading frame is drawn even when it is not shown: the first
  // frame of the playback is drawn over it.
  float progress = 0;
  bool lastDrawn = true;

  PrepareLoadingScreen();
  for (Effect* effect = RegistryHead(); effect; effect = effect->next) {
    if (!effect->events) continue;
    progress = 0;
    do {
      if (window.quit) {
        ReleaseLoadingScreen();
        return;
      }
      if (show == LoadingScreenShow::EveryShare || frameWaiting) {
        window.PumpFrame();
        frameWaiting = false;
        lastShown = ClockMs();
      } else {
        window.PumpEvents();
      }
      progress = effect->Load();
      lastDrawn = drawsNow();
      if (lastDrawn) {
        DrawLoadingFrame(progress, done, total);
        frameWaiting = true;
      }
    } while (progress < 1.0f);
    done += 1;
  }
  if (!lastDrawn) DrawLoadingFrame(progress, done - 1, total);
  ReleaseLoadingScreen();
}

void PlayTimeline(GLWindow& window, const std::vector<int>& shotTimes) {
  int maxLayer = HighestLayer();
  int end = LastEventEnd();
  int t0 = ClockMs();
  int t = 0;
  bool drawn = false;  // a frame of this playback has been drawn at t
  size_t nextShot = 0;
  if (window.quit) return;
  while (t < end) {
    SleepMs(1);
    window.PumpFrame();
    // The window shows the frame drawn at t now.
    if (drawn && nextShot < shotTimes.size() && t >= shotTimes[nextShot]) {
      std::string name = TakeScreenshot(window, ShotSource::ShownFrame);
      std::printf("Screenshot at %d ms: %s\n", t, name.c_str());
      std::fflush(stdout);
      while (nextShot < shotTimes.size() && t >= shotTimes[nextShot]) ++nextShot;
    }
    t = ClockMs() - t0 + StartOffset;
    drawn = true;
    RenderFrame(t, maxLayer);
    if (window.quit) break;
  }
}

void FreeEffects() {
  for (Effect* effect = RegistryHead(); effect; effect = effect->next) effect->Free();
}
