// Tests of the recursive lock: the holder locks again, another thread waits for every level.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kit/support/Locker.h"
#include "tests/support/Watchdog.h"

namespace {

// Checks that the lock counts how often its holder has taken it, so that each Lock() needs an
// Unlock() of its own. Each test runs under a five-second watchdog, because a lock that failed to
// recurse or to be handed over would block for ever.
TEST(BLockerTest, TheHolderMayLockAgain)
{
  Watchdog watchdog(std::chrono::seconds(5), "recursive lock");
  BLocker locker("test");
  ASSERT_TRUE(locker.Lock());
  ASSERT_TRUE(locker.Lock());
  EXPECT_TRUE(locker.IsLocked());
  locker.Unlock();
  EXPECT_TRUE(locker.IsLocked());
  locker.Unlock();
  EXPECT_FALSE(locker.IsLocked());
}

TEST(BLockerTest, AnotherThreadWaitsUntilEveryLevelIsReleased)
{
  Watchdog watchdog(std::chrono::seconds(5), "lock hand-over");
  BLocker locker;
  locker.Lock();
  locker.Lock();
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    BAutolock hold(locker);
    EXPECT_TRUE(locker.IsLocked());
    acquired = true;
  });
  // The pause gives the other thread time to get in wrongly; a slow start cannot fail a correct
  // lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(acquired);
  locker.Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(acquired) << "one level is still held";
  locker.Unlock();
  // After the join the BAutolock is gone, so the lock must be free again.
  other.join();
  EXPECT_TRUE(acquired);
  EXPECT_FALSE(locker.IsLocked());
}

}  // namespace
