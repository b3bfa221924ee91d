#include "platform/Clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace {
bool clockManual = false;
int manualMs = 0;
}  // namespace

int ClockMs() {
  if (clockManual) return manualMs;
  using namespace std::chrono;
  static const steady_clock::time_point origin = steady_clock::now();
  return static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - origin).count());
}

int64_t ClockNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t ProcessCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SleepMs(int milliseconds) {
  if (clockManual) {
    manualMs += milliseconds;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void UseManualClock(bool manual) {
  clockManual = manual;
  manualMs = 0;
}

namespace {
bool calendarFixed = false;
unsigned fixedCalendarTime = 0;
}  // namespace

unsigned CalendarTime() {
  if (calendarFixed) return fixedCalendarTime;
  using namespace std::chrono;
  return static_cast<unsigned>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void FixCalendarTime(unsigned seconds) {
  calendarFixed = true;
  fixedCalendarTime = seconds;
}
