// Threads, their mail, priorities and the clocks of the kernel kit, with the real-time clock seam.

#pragma once

#include <cstddef>
#include <functional>

#include "kit/support/SupportDefs.h"

enum : int32 {
  B_LOW_PRIORITY = 5,
  B_NORMAL_PRIORITY = 10,
  B_DISPLAY_PRIORITY = 15,
  B_URGENT_DISPLAY_PRIORITY = 20,
  B_REAL_TIME_DISPLAY_PRIORITY = 100,
  B_URGENT_PRIORITY = 110,
  B_REAL_TIME_PRIORITY = 120,
};

using thread_func = int32 (*)(void*);

// Threads start suspended and run once resumed. The name is set on the OS thread; the
// priority is recorded, the OS may not honour it.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Waits for a thread (or a program started with load_image) to end. A thread that was never
// resumed is resumed first. A thread that ended before anyone waited is released at once; its
// exit value alone is kept for a while (the last 256 such threads), so a late wait still gets
// it; after that the wait gives B_BAD_THREAD_ID. A program's exit status is kept until it is
// waited for.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
thread_id find_thread(const char* name);  // null name: the calling thread
int32 thread_priority(thread_id thread);   // as recorded at spawn, or B_BAD_THREAD_ID

// A per-thread mailbox of one-code-plus-bytes messages, for any thread (main included), and
// for a spawned thread already before it is resumed. send_data blocks while the target's
// mailbox is full (8 messages); receive_data blocks until something arrives, copies at most
// bufferSize bytes and returns the code.
status_t send_data(thread_id thread, int32 code, const void* buffer, size_t bufferSize);
int32 receive_data(thread_id* sender, void* buffer, size_t bufferSize);
bool has_data(thread_id thread);

status_t snooze(bigtime_t microseconds);
// Microseconds, monotonic (time since boot).
bigtime_t system_time();
// Seconds since 1970-01-01 00:00 UTC.
uint32 real_time_clock();

namespace kit {
// Test seam: makes real_time_clock() answer from this function; an empty function restores the
// real clock.
void SetRealTimeClockForTesting(std::function<uint32()> clock);
}  // namespace kit
