// Timer: sends its message once after a delay from a thread of its own, with a clock tests move.

#pragma once

#include <memory>

#include "kit/app/Invoker.h"
#include "kit/app/PendingWork.h"
#include "kit/support/SupportDefs.h"

// What the timer's threads measure their delays by. The system's monotonic clock serves the
// till; a test hands in one that it moves itself, so that no test waits out a real delay.
//
// A clock that a test moves also says when a woken timer still has its message to send: the
// timer announces its deadline from the thread that starts it, and on waking gets a part of the
// program's pending work (kit::PendingWork), taken when the test moved the clock past the
// deadline and let go once the message is sent. So a test that waits for the program to be idle
// after moving the clock finds the timer's message delivered and handled.
class TimerClock {
public:
  virtual ~TimerClock() = default;
  virtual bigtime_t Now() = 0;
  // A sleeper until `when` is about to start, told from the thread that starts it.
  virtual void Expect(bigtime_t /*when*/) {}
  // Returns once Now() has reached `when`, with what the sleeper holds until it has sent its
  // message (nothing, for the system's clock).
  virtual kit::PendingWork::Hold SleepUntil(bigtime_t when) = 0;

  static std::shared_ptr<TimerClock> System();
};

// Sends a copy of its message to its target once, after a delay, from a thread of its own, so
// that the window that starts it goes on working meanwhile. Every Start adds one delivery, each
// after its own delay from its own Start; there is no cancel.
//
// The message, the target and the clock live in a state that the timer shares with each of its
// threads, so a timer may go while threads still sleep: they deliver all the same, with the
// message and target the timer had last, and a vanished target makes a delivery fail quietly.
class Timer : public BInvoker {
public:
  Timer();
  ~Timer() override;

  // As the base class's; the timer's threads read the message and the target when they wake.
  status_t SetMessage(BMessage* message) override;
  status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr) override;
  status_t SetTarget(BMessenger messenger) override;

  // Returns at once.
  void Start(bigtime_t delay);

  // The clock of the threads started from now on.
  void SetClock(std::shared_ptr<TimerClock> clock);

  // The thread started last (-1 before the first Start), for a test to wait for its end.
  thread_id LastThread() const { return thread; }

  static int32 TimerThreadFunc(void* data);

private:
  struct Shared;
  struct Shot;

  void Share();

  std::shared_ptr<Shared> shared;
  thread_id thread = -1;
};
