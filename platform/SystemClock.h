#pragma once
// What the system's clocks give, beneath platform/Clock.h (which adds the
// manual clock for tests): ClockNative.cpp reads the operating system's,
// web/ClockWeb.cpp the browser's.
#include <cstdint>

// Nanoseconds on a clock that never goes back. In the browser it follows
// the sound output's played position while sound plays, so that the
// timeline stays in step with the music.
int64_t SystemClockNs();
// Processor time used by the process, in nanoseconds (the browser does not
// tell it: there, the clock's time).
int64_t SystemProcessCpuNs();
void SystemSleepMs(int milliseconds);
// Seconds since 1970.
unsigned SystemCalendarSeconds();
