/*
 * Answers from the SystemClock functions unless a manual clock or a fixed calendar time stands in
 * for them. The two switches are independent, and ClockNs and ProcessCpuNs heed neither.
 */
#include "platform/Clock.h"

#include "platform/SystemClock.h"

namespace {
bool clockManual = false;
int manualMs = 0;
bool calendarFixed = false;
unsigned fixedCalendarTime = 0;
}  // namespace

int ClockMs() {
  if (clockManual) return manualMs;
  // Set by the first call made while the clock is not manual.
  static const int64_t origin = SystemClockNs();
  return static_cast<int>((SystemClockNs() - origin) / 1000000);
}

int64_t ClockNs() { return SystemClockNs(); }

int64_t ProcessCpuNs() { return SystemProcessCpuNs(); }

void SleepMs(int milliseconds) {
  if (clockManual) {
    manualMs += milliseconds;
    return;
  }
  SystemSleepMs(milliseconds);
}

void UseManualClock(bool manual) {
  clockManual = manual;
  // Cleared whichever way the switch goes, so a manual run starts from 0.
  manualMs = 0;
}

unsigned CalendarTime() {
  if (calendarFixed) return fixedCalendarTime;
  return SystemCalendarSeconds();
}

void FixCalendarTime(unsigned seconds) {
  calendarFixed = true;
  fixedCalendarTime = seconds;
}
