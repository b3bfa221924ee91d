#pragma once
// Wall-clock time for the timeline: elapsed milliseconds from a steady clock
// (never processor time), and a plain sleep.
#include <cstdint>

// Milliseconds elapsed since the first call of the process.
int ClockMs();

// Nanoseconds on the same steady clock, for measuring short spans.
int64_t ClockNs();

// Processor time used so far by all of this process's threads, in
// nanoseconds; for telling work from waiting in benchmarks.
int64_t ProcessCpuNs();

void SleepMs(int milliseconds);

// For tests of loops that sleep and read the clock: while manual, ClockMs
// stands still (starting at 0) and SleepMs moves it on by the time asked
// instead of sleeping, so such a loop runs the same way on every machine.
void UseManualClock(bool manual);

// The calendar time in seconds since 1970, as the C library's time() gives
// it, for the one effect that seeds the generator from it. Once fixed, it
// answers the fixed value instead, so that captures, benchmarks and edit-mode
// jumps draw the same frames on every run.
unsigned CalendarTime();
void FixCalendarTime(unsigned seconds);
