// The watchdog's thread, and the limit stretched for loaded machines and sanitizer builds.

#include "tests/support/Watchdog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The limit is there to turn a hang into a failure, never to fail a test that is only slow, on a
// loaded machine or in a sanitizer build: it is stretched fourfold, though not beyond what
// CTest gives a test (120 s), which would end the test without the message.
std::chrono::milliseconds Stretched(std::chrono::milliseconds limit)
{
  const std::chrono::milliseconds ceiling = std::chrono::seconds(110);
  return std::max(limit, std::min(limit * 4, ceiling));
}

}  // namespace

Watchdog::Watchdog(std::chrono::milliseconds givenLimit, std::string what)
{
  const std::chrono::milliseconds limit = Stretched(givenLimit);
  fThread = std::thread([this, limit, what = std::move(what)] {
    std::unique_lock<std::mutex> lock(fMutex);
    if (!fDone.wait_for(lock, limit, [this] { return fStopped; })) {
      std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(EXIT_FAILURE);
    }
  });
}

Watchdog::~Watchdog()
{
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fStopped = true;
  }
  fDone.notify_all();
  fThread.join();
}
