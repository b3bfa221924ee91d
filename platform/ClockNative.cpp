/*
 * Reads the system's steady, processor-time and calendar clocks and converts each to the plain
 * integer its caller expects.
 */
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/SystemClock.h"

int64_t SystemClockNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemProcessCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  // Widened before multiplying, since 3 seconds in nanoseconds already exceed a signed 32-bit
  // number.
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SystemSleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

unsigned SystemCalendarSeconds() {
  using namespace std::chrono;
  return static_cast<unsigned>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}
