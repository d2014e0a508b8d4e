// The manual timer clock's sleepers, advancing it and waking them all when it goes.

#include "tests/support/ManualTimerClock.h"

#include <chrono>

class ManualTimerClock::Shared : public TimerClock {
public:
  bigtime_t Now() override
  {
    std::lock_guard<std::mutex> lock(mutex);
    return now;
  }

  void SleepUntil(bigtime_t when) override
  {
    std::unique_lock<std::mutex> lock(mutex);
    ++sleepers;
    changed.notify_all();
    changed.wait(lock, [&] { return released || now >= when; });
    --sleepers;
  }

  std::mutex mutex;
  std::condition_variable changed;
  bigtime_t now = 1000000;
  int sleepers = 0;
  bool released = false;
};

ManualTimerClock::ManualTimerClock() : fShared(std::make_shared<Shared>()), fClock(fShared) {}

ManualTimerClock::~ManualTimerClock()
{
  std::lock_guard<std::mutex> lock(fShared->mutex);
  fShared->released = true;
  fShared->changed.notify_all();
}

bigtime_t ManualTimerClock::Now() const
{
  return fShared->Now();
}

void ManualTimerClock::Advance(bigtime_t microseconds)
{
  std::lock_guard<std::mutex> lock(fShared->mutex);
  fShared->now += microseconds;
  fShared->changed.notify_all();
}

bool ManualTimerClock::WaitForSleepers(int count) const
{
  std::unique_lock<std::mutex> lock(fShared->mutex);
  return fShared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return fShared->sleepers >= count; });
}
