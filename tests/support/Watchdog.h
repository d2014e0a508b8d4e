// Watchdog: fails the test process when a guarded scope takes longer than its limit.

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the test process with a failure when the guarded scope takes longer than its limit, so a
// message loop that never ends fails the test instead of hanging the suite.
class Watchdog {
public:
  Watchdog(std::chrono::milliseconds limit, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex fMutex;
  std::condition_variable fDone;
  bool fStopped = false;
  std::thread fThread;
};
