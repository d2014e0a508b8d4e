#include "ui/Timer.h"

#include "kit/kernel/OS.h"

Timer::Timer() = default;

Timer::~Timer() = default;

void Timer::Start(bigtime_t newDelay)
{
  delay = newDelay;
  thread = spawn_thread(&Timer::TimerThreadFunc, "timer_thread", B_NORMAL_PRIORITY, this);
  if (thread >= 0)
    resume_thread(thread);
}

int32 Timer::TimerThreadFunc(void* data)
{
  Timer* timer = static_cast<Timer*>(data);
  snooze(timer->delay);
  // Without a message or with a vanished target this fails quietly, as it should.
  timer->Invoke();
  return 0;
}
