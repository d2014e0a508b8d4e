// The manual timer clock's sleepers, advancing it and waking them all when it goes.

#include "tests/support/ManualTimerClock.h"

#include <chrono>
#include <algorithm>
#include <list>

namespace {

// A sleeper announced by its timer, and the part of the pending work it is handed on waking:
// taken when the clock reaches its deadline, so that the program counts as busy from the
// moment the test moves the clock until the woken timer has sent its message.
struct Sleeper {
  bigtime_t when;
  bool asleep;  // its thread sleeps on it (or is about to return)
  kit::PendingWork::Hold woken;
};

}  // namespace

class ManualTimerClock::Shared : public TimerClock {
public:
  bigtime_t Now() override
  {
    std::lock_guard<std::mutex> lock(mutex);
    return now;
  }

  void Expect(bigtime_t when) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    expected.push_back(Sleeper{when, false, {}});
    WakeDueLocked();
  }

  kit::PendingWork::Hold SleepUntil(bigtime_t when) override
  {
    std::unique_lock<std::mutex> lock(mutex);
    auto sleeper = std::find_if(expected.begin(), expected.end(),
                                [&](const Sleeper& s) { return s.when == when && !s.asleep; });
    if (sleeper == expected.end())  // a sleeper no timer announced
      sleeper = expected.insert(expected.end(), Sleeper{when, false, {}});
    sleeper->asleep = true;
    WakeDueLocked();
    ++sleepers;
    changed.notify_all();
    changed.wait(lock, [&] { return released || now >= when; });
    --sleepers;
    kit::PendingWork::Hold woken = std::move(sleeper->woken);
    expected.erase(sleeper);
    return woken;
  }

  // Every sleeper whose deadline has come holds a part of the pending work.
  void WakeDueLocked()
  {
    for (Sleeper& sleeper : expected)
      if (sleeper.when <= now && !sleeper.woken.IsHeld())
        sleeper.woken = kit::PendingWork::Hold::Take();
  }

  std::mutex mutex;
  std::condition_variable changed;
  bigtime_t now = 1000000;
  int sleepers = 0;
  bool released = false;
  std::list<Sleeper> expected;
};

ManualTimerClock::ManualTimerClock() : fShared(std::make_shared<Shared>()), fClock(fShared) {}

ManualTimerClock::~ManualTimerClock()
{
  // Sleepers may wake after this object is gone; the shared pointer given out by Clock() keeps the
  // mutex and condition alive for its holders.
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
  fShared->WakeDueLocked();
  fShared->changed.notify_all();
}

bool ManualTimerClock::WaitForSleepers(int count) const
{
  std::unique_lock<std::mutex> lock(fShared->mutex);
  return fShared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return fShared->sleepers >= count; });
}
