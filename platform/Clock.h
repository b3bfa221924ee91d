#pragma once
// Wall-clock time for the timeline: elapsed milliseconds from a steady clock
// (never processor time), and a plain sleep.

// Milliseconds elapsed since the first call of the process.
int ClockMs();

void SleepMs(int milliseconds);
