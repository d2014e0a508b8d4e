// The system clock of timers, and Timer's threads, each sleeping until its own delivery is due.

#include "ui/Timer.h"

#include <mutex>
#include <optional>

#include "kit/app/Message.h"
#include "kit/kernel/OS.h"

namespace {

class SystemClock : public TimerClock {
public:
  bigtime_t Now() override { return system_time(); }
  kit::PendingWork::Hold SleepUntil(bigtime_t when) override
  {
    for (bigtime_t now = system_time(); now < when; now = system_time())
      snooze(when - now);
    return {};
  }
};

}  // namespace

std::shared_ptr<TimerClock> TimerClock::System()
{
  static const auto clock = std::make_shared<SystemClock>();
  return clock;
}

// What the threads read when they wake; written by the timer's setters.
struct Timer::Shared {
  std::mutex mutex;
  std::optional<BMessage> message;
  BMessenger target;
  std::shared_ptr<TimerClock> clock = TimerClock::System();
};

// One Start: the thread's own deadline and its share of the state.
struct Timer::Shot {
  std::shared_ptr<Shared> shared;
  // Kept apart from shared->clock so that a later SetClock cannot switch the clock this deadline
  // was computed on.
  std::shared_ptr<TimerClock> clock;
  bigtime_t deadline;
};

Timer::Timer() : shared(std::make_shared<Shared>()) {}

Timer::~Timer() = default;

status_t Timer::SetMessage(BMessage* message)
{
  const status_t result = BInvoker::SetMessage(message);
  Share();
  return result;
}

status_t Timer::SetTarget(const BHandler* handler, const BLooper* looper)
{
  const status_t result = BInvoker::SetTarget(handler, looper);
  Share();
  return result;
}

status_t Timer::SetTarget(BMessenger messenger)
{
  const status_t result = BInvoker::SetTarget(messenger);
  Share();
  return result;
}

// Copies the message because BInvoker deletes its own when another is set, perhaps while a thread
// still sleeps. A null message empties the copy, so waking threads send nothing.
void Timer::Share()
{
  std::lock_guard<std::mutex> lock(shared->mutex);
  if (Message())
    shared->message = *Message();
  else
    shared->message.reset();
  shared->target = Messenger();
}

void Timer::SetClock(std::shared_ptr<TimerClock> clock)
{
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->clock = clock ? std::move(clock) : TimerClock::System();
}

void Timer::Start(bigtime_t delay)
{
  std::shared_ptr<TimerClock> clock;
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    clock = shared->clock;
  }
  auto shot = std::make_unique<Shot>(Shot{shared, clock, clock->Now() + delay});
  thread = spawn_thread(&Timer::TimerThreadFunc, "timer_thread", B_NORMAL_PRIORITY, shot.get());
  if (thread < 0)
    return;
  clock->Expect(shot->deadline);
  // The thread owns its shot from here on.
  shot.release();
  resume_thread(thread);
}

int32 Timer::TimerThreadFunc(void* data)
{
  const std::unique_ptr<Shot> shot(static_cast<Shot*>(data));
  // Held until the message is sent, past the end of this function's other locals.
  const kit::PendingWork::Hold woken = shot->clock->SleepUntil(shot->deadline);
  std::optional<BMessage> message;
  BMessenger target;
  {
    std::lock_guard<std::mutex> lock(shot->shared->mutex);
    message = shot->shared->message;
    target = shot->shared->target;
  }
  // Without a message or with a vanished target nothing is sent, as it should be.
  if (message)
    target.SendMessage(&*message);
  return 0;
}
