#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Watchdog.h"
#include "ui/Timer.h"

using namespace std::chrono_literals;

namespace {

constexpr uint32 kExpired = FourCC("tmex");

// Timer threads read their timer after they wake, so a timer must outlive them. The tests
// never delete their timers; they stay reachable here until the process ends.
Timer* KeptTimer()
{
  static std::vector<std::unique_ptr<Timer>>* kept = new std::vector<std::unique_ptr<Timer>>;
  kept->push_back(std::make_unique<Timer>());
  return kept->back().get();
}

class TimerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    looper = new RecordingLooper(log, [this](const BMessage&) {
      std::lock_guard lock(arrivalMutex);
      arrivals.push_back(system_time());
    });
    looper->Run();
  }

  void TearDown() override
  {
    looper->Lock();
    looper->Quit();
  }

  Timer* AimedTimer()
  {
    Timer* timer = KeptTimer();
    timer->SetMessage(new BMessage(kExpired));
    timer->SetTarget(looper, nullptr);
    return timer;
  }

  std::vector<bigtime_t> Arrivals()
  {
    std::lock_guard lock(arrivalMutex);
    return arrivals;
  }

  Watchdog watchdog{20s, "timer test"};
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingLooper* looper = nullptr;
  std::mutex arrivalMutex;
  std::vector<bigtime_t> arrivals;
};

TEST_F(TimerTest, DeliversOneMessageWithoutFieldsAfterTheDelay)
{
  Timer* timer = AimedTimer();
  const bigtime_t started = system_time();
  timer->Start(50000);
  EXPECT_LT(system_time() - started, 20000) << "Start must return at once";

  ASSERT_TRUE(log->WaitForCount(1, 2s));
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(log->Count(), 1u) << "one start, one delivery";

  const BMessage message = log->Messages().front();
  EXPECT_EQ(message.what, kExpired);
  EXPECT_TRUE(message.IsEmpty()) << "the timer adds no fields";
  const bigtime_t after = Arrivals().front() - started;
  EXPECT_GE(after, 50000);
  EXPECT_LT(after, 1000000);
  // The timer's own message stays with it for the next start.
  ASSERT_NE(timer->Message(), nullptr);
  EXPECT_EQ(timer->Message()->what, kExpired);
}

TEST_F(TimerTest, EachStartDeliversAfterItsOwnDelay)
{
  Timer* timer = AimedTimer();
  const bigtime_t started = system_time();
  timer->Start(300000);
  std::this_thread::sleep_for(100ms);
  // The first thread is asleep and has read its delay; the second start must not cancel it.
  timer->Start(300000);

  ASSERT_TRUE(log->WaitForCount(2, 3s));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log->Count(), 2u);
  const std::vector<bigtime_t> times = Arrivals();
  ASSERT_EQ(times.size(), 2u);
  EXPECT_GE(times[0] - started, 300000);
  EXPECT_GE(times[1] - started, 400000);
  EXPECT_GE(times[1] - times[0], 50000) << "the second delivery counts from its own start";
}

TEST_F(TimerTest, ZeroDelayDeliversAtOnce)
{
  Timer* timer = AimedTimer();
  const bigtime_t started = system_time();
  timer->Start(0);
  ASSERT_TRUE(log->WaitForCount(1, 2s));
  EXPECT_LT(Arrivals().front() - started, 500000);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(log->Count(), 1u);
}

TEST_F(TimerTest, WithoutAMessageNothingIsSent)
{
  Timer* timer = KeptTimer();
  timer->SetTarget(looper, nullptr);
  timer->Start(10000);
  timer->Start(0);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(log->Count(), 0u);
}

TEST_F(TimerTest, WithAVanishedTargetNothingHappens)
{
  auto otherLog = std::make_shared<MessageLog>();
  auto* other = new RecordingLooper(otherLog);
  other->Run();
  Timer* timer = KeptTimer();
  timer->SetMessage(new BMessage(kExpired));
  timer->SetTarget(other, nullptr);
  timer->Start(100000);
  other->Lock();
  other->Quit();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(otherLog->Count(), 0u);
}

TEST_F(TimerTest, RunsOnANamedThreadAtNormalPriority)
{
  Timer* timer = AimedTimer();
  timer->Start(400000);
  const thread_id sleeper = find_thread("timer_thread");
  ASSERT_GE(sleeper, 0) << "the timer thread is asleep now";
  EXPECT_EQ(thread_priority(sleeper), B_NORMAL_PRIORITY);
  ASSERT_TRUE(log->WaitForCount(1, 3s));
}

}  // namespace
