#include "tests/support/Watchdog.h"

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
{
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
