#pragma once

#include <ctime>

// How much slower this build runs than a plain optimised one. Tests that bound how long
// something may take multiply their limits by it: a sanitizer build is many times slower,
// and the limits are there to catch an algorithm that is wrong in kind, not a slow machine.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr double kTimeScale = 10.0;
#else
inline constexpr double kTimeScale = 1.0;
#endif

// Seconds of processor time the calling thread has used. A bound on it holds on a loaded
// machine too, where the wall clock also counts the time spent waiting for a core.
inline double ThreadCpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds of processor time all threads of the process have used: for work that is shared
// between threads (a looper and the thread that feeds it).
inline double ProcessCpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
