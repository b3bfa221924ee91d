// The browser's clocks (see WebClock.h for the timeline's).
#include <emscripten.h>

#include "platform/SystemClock.h"
#include "platform/web/WebClock.h"

EM_JS(void, InstallWebClockFunctions, (), {
  if (Module.q2ClockMs) return;
  const kSlewShare = 0.1;  // of the distance to the heard time closed at each reading
  const kMaxSlew = 0.05;   // at most 5 % faster or slower than the page's clock
  // About a frame: the estimate of the heard time jitters less. A larger
  // gap that lasts kLastingGapMs is the sound's output falling behind (or
  // running ahead); one that does not is the estimate's glitch.
  const kCatchUpMs = 20;
  const kLastingGapMs = 100;
  Module.q2HeardAudioSeconds = () => {
    const audio = Module.audioContext;
    if (!audio || audio.state !== 'running') return -1;
    if (audio.getOutputTimestamp) {
      const stamp = audio.getOutputTimestamp();
      if (stamp.performanceTime > 0) {
        const heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
        return Math.min(heard, audio.currentTime);
      }
    }
    return Math.max(0, audio.currentTime - (audio.outputLatency || audio.baseLatency || 0));
  };
  const clock = {ms: 0, page: performance.now(), distance: null, gapSince: null};
  Module.q2ClockMs = () => {
    const page = performance.now();
    const step = Math.max(0, page - clock.page);
    clock.page = page;
    clock.ms += step;
    const heard = Module.q2HeardAudioSeconds();
    if (heard < 0) {
      clock.distance = null;  // the page's clock alone, until the sound runs again
      return clock.ms;
    }
    if (clock.distance === null) clock.distance = clock.ms - heard * 1000;
    const gap = heard * 1000 + clock.distance - clock.ms;
    const large = Math.abs(gap) > kCatchUpMs;
    if (!large) clock.gapSince = null;
    else if (clock.gapSince === null) clock.gapSince = page;
    if (large && page - clock.gapSince >= kLastingGapMs) {
      if (gap > 0) clock.ms += gap;
      else clock.distance -= gap;
      clock.gapSince = null;
    } else {
      clock.ms += Math.max(-kMaxSlew * step, Math.min(kMaxSlew * step, gap * kSlewShare));
    }
    return clock.ms;
  };
  Module.q2ClockMsWhenHeard = contextSeconds => {
    Module.q2ClockMs();
    return clock.distance === null ? null : contextSeconds * 1000 + clock.distance;
  };
});

void InstallWebClock() { InstallWebClockFunctions(); }

EM_JS(double, WebClockMs, (), { return Module.q2ClockMs(); });

int64_t SystemClockNs() {
  InstallWebClock();
  return static_cast<int64_t>(WebClockMs() * 1e6);
}

int64_t SystemProcessCpuNs() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

// Gives the browser control for the time asked (asyncify unwinds and
// rewinds the program around it), so the page stays responsive.
void SystemSleepMs(int milliseconds) { emscripten_sleep(milliseconds > 0 ? milliseconds : 0); }

unsigned SystemCalendarSeconds() { return static_cast<unsigned>(emscripten_date_now() / 1000); }
