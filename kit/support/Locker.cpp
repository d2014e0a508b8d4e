// BLocker's recursive locking and its owner.

#include "kit/support/Locker.h"

// Counts nested locks under the recursive mutex and records the owner on the outermost Lock and
// Unlock, so IsLocked can compare thread ids without locking.
bool BLocker::Lock()
{
  fMutex.lock();
  if (fCount++ == 0)
    fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
}

void BLocker::Unlock()
{
  if (--fCount == 0)
    fOwner.store(std::thread::id(), std::memory_order_relaxed);
  fMutex.unlock();
}

bool BLocker::IsLocked() const
{
  return fOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
