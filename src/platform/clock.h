// The clock behind DATE() and TIME() and the waits of retry loops, so that tests can set it.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
  // Monotonic milliseconds for measuring waits.
  virtual int64_t monotonicMs() const = 0;
  // A short pause between the attempts of a retry loop.
  virtual void sleepMs(int ms) const = 0;
};

class SystemClock : public Clock {
 public:
  LocalTime now() const override;
  int64_t monotonicMs() const override;
  void sleepMs(int ms) const override;
};

// A clock that stands still until told to move.
class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalTime t) : time_(t) {}
  LocalTime now() const override { return time_; }
  int64_t monotonicMs() const override { return ms_; }
  // Sleeping moves the fake time on at once.
  void sleepMs(int ms) const override { ms_ += ms; }
  void set(LocalTime t) { time_ = t; }
  void advanceMs(int64_t ms) { ms_ += ms; }

 private:
  LocalTime time_;
  mutable int64_t ms_ = 0;
};

}  // namespace platform
