// Setting and advancing the test clock, and putting the system clock and zone back.

#include "tests/support/TestClock.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "kit/kernel/OS.h"

namespace {

// Atomic, so that other threads can read the clock while the test moves it.
std::atomic<uint32> gClock{0};

}  // namespace

TestClock::TestClock(uint32 start)
{
  if (const char* zone = std::getenv("TZ"))
    fZoneBefore = zone;
  setenv("TZ", kZone, 1);
  tzset();
  gClock = start;
  kit::SetRealTimeClockForTesting([] { return gClock.load(); });
}

TestClock::~TestClock()
{
  kit::SetRealTimeClockForTesting({});
  // A zone that was not set is removed again, since an empty TZ is not the same as none.
  if (fZoneBefore)
    setenv("TZ", fZoneBefore->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

uint32 TestClock::Now() const
{
  return gClock.load();
}

void TestClock::Set(uint32 seconds)
{
  gClock = seconds;
}

void TestClock::Advance(uint32 seconds)
{
  gClock += seconds;
}
