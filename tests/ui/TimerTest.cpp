// Tests of the timer: deliveries after their delays, vanished targets, its thread and the system clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Watchdog.h"
#include "ui/Timer.h"

using namespace std::chrono_literals;

namespace {

constexpr uint32 kExpired = FourCC("tmex");

// Timers on a clock the test moves, aimed at a looper that logs what it gets.
class TimerTest : public ::testing::Test {
protected:
  // The looper runs before a test starts, so a delivery is handled on the looper's own thread
  // while the test thread moves the clock.
  void SetUp() override
  {
    looper = new RecordingLooper(log);
    looper->Run();
  }

  void TearDown() override
  {
    // Quit() needs the looper locked and also deletes it, which is why the fixture holds a plain
    // pointer and has no delete.
    looper->Lock();
    looper->Quit();
  }

  std::unique_ptr<Timer> AimedTimer()
  {
    auto timer = std::make_unique<Timer>();
    timer->SetClock(clock.Clock());
    timer->SetMessage(new BMessage(kExpired));
    timer->SetTarget(looper, nullptr);
    return timer;
  }

  // Once the thread has ended, everything it sent has been handled after this.
  static void Ended(thread_id thread)
  {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_GE(thread, 0);
    status_t result = B_ERROR;
    ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
  }
  void Barrier(BLooper* target)
  {
    // The looper handles its messages in order, so its reply to this one shows that those queued
    // earlier are done.
    BMessage barrier(kBarrierCode), reply;
    ASSERT_EQ(BMessenger(target).SendMessage(&barrier, &reply), B_OK);
  }
  size_t Delivered()
  {
    // Without the barrier a message still queued would be missed. The count is final only if the
    // timer threads have ended first; otherwise it covers what was sent so far. The barrier itself
    // is not counted, as tests expect 0 here.
    Barrier(looper);
    return log->Count();
  }

  // Declared first, so it is destroyed after the other members and still watches while they go.
  Watchdog watchdog{20s, "timer test"};
  ManualTimerClock clock;
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingLooper* looper = nullptr;
};

TEST_F(TimerTest, DeliversOneMessageWithoutFieldsAfterTheDelay)
{
  auto timer = AimedTimer();
  timer->Start(50000);  // returns while the clock stands still
  // The clock moves only once the thread sleeps on it, so the zero below means a pending delay and
  // not a thread that has yet to run.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(49999);
  EXPECT_EQ(Delivered(), 0u) << "not before the delay";

  clock.Advance(1);
  ASSERT_TRUE(log->WaitForCount(1, 10s));
  // WaitForCount() returns at the first message; joining the thread and counting again would
  // reveal a second one.
  Ended(timer->LastThread());
  ASSERT_EQ(Delivered(), 1u) << "one start, one delivery";
  const BMessage message = log->Messages().front();
  EXPECT_EQ(message.what, kExpired);
  EXPECT_TRUE(message.IsEmpty()) << "the timer adds no fields";
  // The timer's own message stays with it for the next start.
  ASSERT_NE(timer->Message(), nullptr);
  EXPECT_EQ(timer->Message()->what, kExpired);
}

TEST_F(TimerTest, EachStartDeliversAfterItsOwnDelay)
{
  auto timer = AimedTimer();
  timer->Start(300000);
  // LastThread() names only the newest thread, so the id is taken before the next start.
  const thread_id first = timer->LastThread();
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(100000);
  // The second start neither cancels the first nor moves its deadline.
  timer->Start(300000);
  // With the clock's start as 0, the first delivery is due at 300000 and the second at 100000 +
  // 300000 = 400000. The steps below reach 300000, 399999 and 400000.
  const thread_id second = timer->LastThread();
  ASSERT_TRUE(clock.WaitForSleepers(2));

  clock.Advance(200000);
  Ended(first);
  EXPECT_EQ(Delivered(), 1u);
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(99999);
  EXPECT_EQ(Delivered(), 1u) << "the second delivery counts from its own start";
  clock.Advance(1);
  Ended(second);
  EXPECT_EQ(Delivered(), 2u);
}

TEST_F(TimerTest, ZeroDelayDeliversAtOnce)
{
  auto timer = AimedTimer();
  timer->Start(0);
  // The clock is never advanced here, so the thread can end only if it does not wait.
  Ended(timer->LastThread());
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimerTest, WithoutAMessageNothingIsSent)
{
  Timer timer;
  timer.SetClock(clock.Clock());
  timer.SetTarget(looper, nullptr);
  timer.Start(10000);
  const thread_id first = timer.LastThread();
  timer.Start(0);
  // Both threads are joined, the immediate one and the delayed one, so the zero count cannot be a
  // delivery still to come.
  Ended(timer.LastThread());
  clock.Advance(10000);
  Ended(first);
  EXPECT_EQ(Delivered(), 0u);
}

TEST_F(TimerTest, WithAVanishedTargetNothingHappens)
{
  auto otherLog = std::make_shared<MessageLog>();
  auto* other = new RecordingLooper(otherLog);
  other->Run();
  Timer timer;
  timer.SetClock(clock.Clock());
  timer.SetMessage(new BMessage(kExpired));
  timer.SetTarget(other, nullptr);
  timer.Start(100000);
  ASSERT_TRUE(clock.WaitForSleepers(1));
  // The target goes while the thread sleeps, so the send finds no looper. The shared log outlives
  // it and is read directly, as no barrier can reach it.
  other->Lock();
  other->Quit();
  clock.Advance(100000);
  Ended(timer.LastThread());
  EXPECT_EQ(otherLog->Count(), 0u);
}

TEST_F(TimerTest, ATimerMayGoWhileItsThreadsSleep)
{
  auto timer = AimedTimer();
  timer->Start(100000);
  // Kept now, because the timer cannot be asked for it after reset().
  const thread_id sleeper = timer->LastThread();
  ASSERT_TRUE(clock.WaitForSleepers(1));
  // Aimed again before it goes: the thread delivers what the timer had last.
  timer->SetMessage(new BMessage(kExpired + 1));
  timer.reset();
  clock.Advance(100000);
  Ended(sleeper);
  ASSERT_EQ(Delivered(), 1u);
  EXPECT_EQ(log->Messages().front().what, kExpired + 1);
}

TEST_F(TimerTest, RunsOnANamedThreadAtNormalPriority)
{
  auto timer = AimedTimer();
  timer->Start(400000);
  ASSERT_TRUE(clock.WaitForSleepers(1));
  // Name and priority can be looked up only while the thread lives, so both are checked before the
  // clock lets it end.
  EXPECT_GE(find_thread("timer_thread"), 0) << "the timer thread is asleep now";
  EXPECT_EQ(thread_priority(timer->LastThread()), B_NORMAL_PRIORITY);
  clock.Advance(400000);
  Ended(timer->LastThread());
  EXPECT_EQ(Delivered(), 1u);
}

TEST_F(TimerTest, WithoutAClockOfItsOwnItWaitsTheSystemTime)
{
  Timer timer;
  timer.SetMessage(new BMessage(kExpired));
  timer.SetTarget(looper, nullptr);
  // Read before Start(), so the span covers the whole 50000 microseconds. Only the lower bound is
  // checked, since scheduling may lengthen the wait.
  const bigtime_t started = system_time();
  timer.Start(50000);
  Ended(timer.LastThread());
  EXPECT_GE(system_time() - started, 50000);
  EXPECT_EQ(Delivered(), 1u);
}

}  // namespace
