// Tests of threads: resuming, waiting, names and priorities, mail, snoozing and the clocks.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "kit/kernel/OS.h"
#include "kit/kernel/ThreadRegistry.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;

// Checks threads from spawn to wait, with their mail, names and records, and then the clocks. A
// spawned thread stands still until resume_thread or wait_for_thread starts it, and many tests use
// that gap to send data or look at its record first. Thread functions get a pointer to data of the
// test, which therefore stays until they are done. What they return comes back as the exit value,
// such as the 17 here.
int32 SetFlag(void* data)
{
  static_cast<std::atomic<bool>*>(data)->store(true);
  return 17;
}

TEST(ThreadTest, RunsOnlyOnceResumed)
{
  Watchdog watchdog(5s, "resume");
  std::atomic<bool> ran{false};
  thread_id thread = spawn_thread(SetFlag, "flag", B_NORMAL_PRIORITY, &ran);
  ASSERT_GT(thread, 0);
  // Gives a thread that wrongly started by itself 30 ms to show it.
  snooze(30000);
  EXPECT_FALSE(ran);
  ASSERT_EQ(resume_thread(thread), B_OK);
  status_t exitValue = 0;
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_TRUE(ran);
  EXPECT_EQ(exitValue, 17);
}

// There is no resume_thread here. If the wait did not start the thread, it would never return.
TEST(ThreadTest, WaitingForANeverResumedThreadResumesIt)
{
  Watchdog watchdog(5s, "wait resumes");
  std::atomic<bool> ran{false};
  thread_id thread = spawn_thread(SetFlag, "flag", B_NORMAL_PRIORITY, &ran);
  status_t exitValue = 0;
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_TRUE(ran);
  EXPECT_EQ(exitValue, 17);
}

// Each call has to report the error and return. A wait for an unknown id must not block.
TEST(ThreadTest, ANullFunctionOrAnUnknownIdIsAnError)
{
  EXPECT_LT(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), 0);
  EXPECT_EQ(resume_thread(-5), B_BAD_THREAD_ID);
  EXPECT_EQ(wait_for_thread(-5, nullptr), B_BAD_THREAD_ID);
  EXPECT_EQ(send_data(-5, 1, "x", 1), B_BAD_THREAD_ID);
  EXPECT_EQ(thread_priority(-5), B_BAD_THREAD_ID);
}

// Larger than the 16 bytes, closing null included, that Linux keeps for a thread's name.
struct NameProbe {
  char name[32] = {};
};

// Asks the system for the name from inside the thread, so the test sees what was really set and
// not what was recorded.
int32 ReadOwnName(void* data)
{
  pthread_getname_np(pthread_self(), static_cast<NameProbe*>(data)->name, sizeof NameProbe::name);
  return 0;
}

TEST(ThreadTest, NameIsSetOnTheOsThreadAndPriorityRecorded)
{
  Watchdog watchdog(5s, "names");
  // The third name is cut to its first 15 characters, "a name longer t".
  struct {
    const char* given;
    const char* seen;
  } cases[] = {{"scanSound", "scanSound"}, {"timer_thread", "timer_thread"},
               {"a name longer than fifteen", "a name longer t"}};
  for (const auto& c : cases) {
    NameProbe probe;
    thread_id thread = spawn_thread(ReadOwnName, c.given, 128, &probe);
    EXPECT_EQ(thread_priority(thread), 128);
    // Looked up while the thread has not started yet, and by the full name, even where the system
    // keeps only the first 15 characters.
    EXPECT_EQ(find_thread(c.given), thread);
    ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_STREQ(probe.name, c.seen);
  }
}

// The text starts as all zeros and the sender as -1, so a field that was never filled in can be
// told from a received one.
struct Mail {
  int32 code = 0;
  char text[512] = {};
  thread_id sender = -1;
};

// receive_data returns the sender's code and fills in the sender's id and the bytes.
int32 ReceiveOne(void* data)
{
  auto* mail = static_cast<Mail*>(data);
  mail->code = receive_data(&mail->sender, mail->text, sizeof mail->text);
  return 0;
}

// The window hands the sound thread its file path this way, before resuming it.
TEST(ThreadTest, DataSentBeforeResumeReachesTheThread)
{
  Watchdog watchdog(5s, "mailbox");
  Mail mail;
  thread_id thread = spawn_thread(ReceiveOne, "scanSound", 128, &mail);
  const char path[] = "./klack";
  // sizeof counts the closing null too, so the text arrives as a complete string.
  ASSERT_EQ(send_data(thread, 63, path, sizeof path), B_OK);
  EXPECT_TRUE(has_data(thread));
  ASSERT_EQ(resume_thread(thread), B_OK);
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_EQ(mail.code, 63);
  EXPECT_STREQ(mail.text, "./klack");
  // find_thread with null gives the calling thread, here the one that sent the data.
  EXPECT_EQ(mail.sender, find_thread(nullptr));
}

// Returns the result of send_data as its exit value, so the test learns from the wait whether
// sending worked.
int32 SendToCreator(void* data)
{
  thread_id creator = *static_cast<thread_id*>(data);
  int32 value = 4711;
  return send_data(creator, 5, &value, sizeof value);
}

TEST(ThreadTest, AThreadNotStartedBySpawnThreadHasAMailboxToo)
{
  Watchdog watchdog(5s, "main mailbox");
  thread_id self = find_thread(nullptr);
  ASSERT_GT(self, 0);
  // Asking again must give the same id and not make a second record.
  EXPECT_EQ(find_thread(nullptr), self);
  thread_id thread = spawn_thread(SendToCreator, "sender", B_NORMAL_PRIORITY, &self);
  resume_thread(thread);
  int32 value = 0;
  thread_id sender = -1;
  // Waits until the message is there, so it does not matter whether the sender has run yet.
  EXPECT_EQ(receive_data(&sender, &value, sizeof value), 5);
  EXPECT_EQ(value, 4711);
  EXPECT_EQ(sender, thread);
  status_t result = B_ERROR;
  wait_for_thread(thread, &result);
  EXPECT_EQ(result, B_OK);
}

TEST(ThreadTest, ReceivingIntoASmallBufferTakesWhatFits)
{
  Watchdog watchdog(5s, "short buffer");
  thread_id self = find_thread(nullptr);
  // A thread can send to itself; the message waits in its mailbox until it is received.
  ASSERT_EQ(send_data(self, 9, "abcdef", 6), B_OK);
  char buffer[4] = {};
  // Takes 3 of the 6 bytes. The fourth byte of the buffer stays 0 and ends the string.
  EXPECT_EQ(receive_data(nullptr, buffer, 3), 9);
  EXPECT_STREQ(buffer, "abc");
}

TEST(ThreadTest, RecordsAreReleasedOnceWaitedForOrWhenADetachedThreadEnds)
{
  Watchdog watchdog(5s, "bookkeeping");
  find_thread(nullptr);  // this thread's own record exists from here on
  auto& registry = kit::ThreadRegistry::Get();
  // Taken after this thread has its own record. Otherwise that record would be added later and the
  // count could not come back to this value.
  size_t before = registry.Count();

  std::atomic<bool> ran{false};
  thread_id waited = spawn_thread(SetFlag, "waited", B_NORMAL_PRIORITY, &ran);
  ASSERT_EQ(wait_for_thread(waited, nullptr), B_OK);
  EXPECT_EQ(wait_for_thread(waited, nullptr), B_BAD_THREAD_ID) << "the record should be gone";

  std::atomic<bool> detachedRan{false};
  thread_id detached = spawn_thread(SetFlag, "detached", B_NORMAL_PRIORITY, &detachedRan);
  resume_thread(detached);
  auto deadline = std::chrono::steady_clock::now() + 30s;
  // Polls, because a wait would itself release the record, and the test is about the thread's end
  // doing so.
  while ((registry.Count() != before || !detachedRan) && std::chrono::steady_clock::now() < deadline)
    snooze(1000);
  EXPECT_TRUE(detachedRan);
  EXPECT_EQ(registry.Count(), before);
  EXPECT_EQ(send_data(detached, 1, nullptr, 0), B_BAD_THREAD_ID);
  // Only its exit value is left, for a wait that comes late; once.
  status_t exitValue = 0;
  EXPECT_EQ(wait_for_thread(detached, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 17);
  EXPECT_EQ(wait_for_thread(detached, &exitValue), B_BAD_THREAD_ID);
}

TEST(ThreadTest, SeveralWaitersAllSeeTheExitValue)
{
  Watchdog watchdog(5s, "several waiters");
  // The thread ends only once both waiters wait; a waiter that came after the end and after the
  // first wait would find only the kept exit value, which a wait takes once.
  static std::atomic<bool> release;
  // Static because a lambda passed as a plain function pointer cannot capture. Set here as well,
  // since a repeated run in the same process would find it still true.
  release = false;
  thread_id thread = spawn_thread(
    [](void*) -> int32 {
      while (!release.load())
        snooze(1000);
      return 3;
    },
    "slow", B_NORMAL_PRIORITY, nullptr);
  resume_thread(thread);
  status_t first = 0, second = 0;
  std::thread one([&] { wait_for_thread(thread, &first); });
  std::thread other([&] { wait_for_thread(thread, &second); });
  // Both waiters must be registered before the thread may end, so the test asks the registry and
  // does not guess with a pause.
  EXPECT_TRUE(WaitUntil([&] { return kit::ThreadRegistry::Get().CountWaiters(thread) == 2; }));
  release = true;
  one.join();
  other.join();
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 3);
}

TEST(TimeTest, SnoozeSleepsAndSystemTimeMovesForward)
{
  bigtime_t start = system_time();
  EXPECT_EQ(snooze(20000), B_OK);
  bigtime_t elapsed = system_time() - start;
  EXPECT_GE(elapsed, 20000);
  // Generous, since a loaded machine may wake the thread late.
  EXPECT_LT(elapsed, 30000000);
  bigtime_t last = system_time();
  for (int i = 0; i < 1000; i++) {
    bigtime_t now = system_time();
    // Equal readings are fine, a smaller one is not.
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST(TimeTest, RealTimeClockIsSecondsSince1970AndCanBeReplaced)
{
  uint32 now = static_cast<uint32>(::time(nullptr));
  // The 64-bit difference can be negative, where unsigned numbers would wrap round. Two seconds
  // leave room for the two clocks being read at different moments.
  EXPECT_LE(std::abs(static_cast<int64>(real_time_clock()) - now), 2);
  kit::SetRealTimeClockForTesting([] { return uint32(1700000000); });
  EXPECT_EQ(real_time_clock(), 1700000000u);
  // An empty function puts the real clock back, which the next line checks.
  kit::SetRealTimeClockForTesting({});
  EXPECT_LE(std::abs(static_cast<int64>(real_time_clock()) - now), 2);
}

}  // namespace
