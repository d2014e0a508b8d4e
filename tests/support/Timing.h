// How much slower this build runs than a plain optimised one, for tests that bound durations.

#pragma once

#include <ctime>

// How much slower this build runs than a plain optimised one. Tests that bound how long
// something may take multiply their limits by it: a sanitizer build is many times slower,
// and the limits are there to catch an algorithm that is wrong in kind, not a slow machine.
// GCC names its sanitizers in macros of its own; clang answers __has_feature instead.
constexpr bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

inline constexpr double kTimeScale = SanitizedBuild() ? 10.0 : 1.0;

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
