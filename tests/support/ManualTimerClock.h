// ManualTimerClock: a clock for timers that moves only when the test says so.

#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "kit/support/SupportDefs.h"
#include "ui/Timer.h"

// A clock for timers that moves only when the test says so. Timer threads sleep on it until the
// test has advanced it past their deadline; the test can wait until a number of them sleep.
// When the owner goes, every sleeper wakes, so no timer thread outlives the test asleep.
class ManualTimerClock {
public:
  ManualTimerClock();
  ~ManualTimerClock();
  ManualTimerClock(const ManualTimerClock&) = delete;
  ManualTimerClock& operator=(const ManualTimerClock&) = delete;

  // What a timer is given (Timer::SetClock).
  std::shared_ptr<TimerClock> Clock() const { return fClock; }

  bigtime_t Now() const;
  void Advance(bigtime_t microseconds);
  // True once at least `count` threads sleep on the clock; false after a real 10 s.
  bool WaitForSleepers(int count) const;

private:
  class Shared;
  std::shared_ptr<Shared> fShared;
  std::shared_ptr<TimerClock> fClock;
};
