/*
 * Real clock: wall time in the local zone from the C library, monotonic time from steady_clock,
 * and sleeps that block the calling thread.
 */
#include "platform/clock.h"

#include <ctime>
#include <thread>

namespace platform {

LocalTime SystemClock::now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t SystemClock::monotonicMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace platform

namespace platform {

void SystemClock::sleepMs(int ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
