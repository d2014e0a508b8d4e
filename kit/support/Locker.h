// BLocker, a recursive lock, and BAutolock, which holds one for a scope.

#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "kit/support/SupportDefs.h"

// A recursive lock: the thread that holds it may take it again.
class BLocker {
public:
  explicit BLocker(const char* name = nullptr) : fName(name ? name : "") {}
  BLocker(const BLocker&) = delete;
  BLocker& operator=(const BLocker&) = delete;

  bool Lock();
  void Unlock();
  bool IsLocked() const;
  const char* Name() const { return fName; }

  // For std::lock_guard / std::unique_lock.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

private:
  std::recursive_mutex fMutex;
  const char* fName;
  std::atomic<std::thread::id> fOwner{};
  int32 fCount = 0;  // guarded by fMutex
};

// Holds a BLocker for a scope.
class BAutolock {
public:
  explicit BAutolock(BLocker& locker) : fLocker(locker), fLocked(locker.Lock()) {}
  explicit BAutolock(BLocker* locker) : BAutolock(*locker) {}
  ~BAutolock()
  {
    if (fLocked)
      fLocker.Unlock();
  }
  BAutolock(const BAutolock&) = delete;
  BAutolock& operator=(const BAutolock&) = delete;
  bool IsLocked() const { return fLocked; }

private:
  BLocker& fLocker;
  bool fLocked;
};
