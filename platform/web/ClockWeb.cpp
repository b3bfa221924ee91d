// The browser's clocks. The timeline's clock moves on with the sound
// output's played position (the audio context's time) while the context
// runs, and with the page's own clock while it does not (no sound yet, or
// the tab hidden); switching between the two never makes it jump or go back.
#include <emscripten.h>

#include "platform/SystemClock.h"

EM_JS(double, FollowingClockMs, (), {
  const clock = Module.q2Clock || (Module.q2Clock = {ms: 0, source: '', reading: 0});
  const audio = Module.audioContext;
  const fromAudio = audio && audio.state === 'running';
  const source = fromAudio ? 'audio' : 'page';
  const reading = fromAudio ? audio.currentTime * 1000 : performance.now();
  if (clock.source === source) clock.ms += Math.max(0, reading - clock.reading);
  clock.source = source;
  clock.reading = reading;
  return clock.ms;
});

int64_t SystemClockNs() { return static_cast<int64_t>(FollowingClockMs() * 1e6); }

int64_t SystemProcessCpuNs() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

// Gives the browser control for the time asked (asyncify unwinds and
// rewinds the program around it), so the page stays responsive.
void SystemSleepMs(int milliseconds) { emscripten_sleep(milliseconds > 0 ? milliseconds : 0); }

unsigned SystemCalendarSeconds() { return static_cast<unsigned>(emscripten_date_now() / 1000); }
