#pragma once

#include <atomic>

#include "kit/app/Invoker.h"
#include "kit/support/SupportDefs.h"

// Sends a copy of its message to its target once, after a delay, from a thread of its own, so
// that the window that starts it goes on working meanwhile. Every Start adds one delivery;
// there is no cancel.
//
// Each thread reads the timer (its delay, message and target) after it wakes, so the timer must
// outlive every thread started on it: the destructor neither stops nor waits for them. Whoever
// owns a timer keeps it for the life of the process, or at least until every delivery is done.
class Timer : public BInvoker {
public:
  Timer();
  ~Timer() override;

  // Returns at once. The delay is read by the new thread when it runs, so a second Start before
  // an earlier thread has started sets the delay for both.
  void Start(bigtime_t delay);

  static int32 TimerThreadFunc(void* data);

private:
  // Written by Start, read by every timer thread.
  std::atomic<bigtime_t> delay{0};
  thread_id thread = -1;  // the thread started last
};
