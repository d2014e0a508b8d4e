// WorkThread: one thread that does the work handed to it in order and hands back the results.

#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kit {

// One thread that does the work handed to it, in order, and hands back the results; between
// jobs it sleeps (no wake-ups) unless its idle hook asks to be called again at a given time.
// The kit runs every call into SDL and its libraries on such threads: SDL keeps state per
// calling thread that it frees only for threads it started itself, so calls from the many
// short-lived threads of windows and sounds would leave some behind each time.
//
// The thread lives as long as the process: make the object with new and never delete it.
class WorkThread {
public:
  using Clock = std::chrono::steady_clock;
  // Called on the thread when it has no work; returns when to call it again, or nothing to
  // sleep until new work comes.
  using IdleHook = std::function<std::optional<Clock::time_point>()>;

  explicit WorkThread(IdleHook idle = {}) : fIdle(std::move(idle))
  {
    std::thread thread([this] { Loop(); });
    fThread = thread.get_id();
    thread.detach();
  }
  WorkThread(const WorkThread&) = delete;
  WorkThread& operator=(const WorkThread&) = delete;

  // Runs work on the thread (at once when called from it) and returns its result.
  template <typename Work>
  auto Run(Work work) -> decltype(work())
  {
    if (std::this_thread::get_id() == fThread)
      return work();
    // Shared with the queue: the thread may still be leaving the job when the caller, woken
    // by its result, goes on.
    auto job = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = job->get_future();
    {
      std::lock_guard lock(fMutex);
      fJobs.emplace_back([job] { (*job)(); });
    }
    fReady.notify_one();
    return result.get();
  }

private:
  void Loop()
  {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(fMutex);
        while (fJobs.empty()) {
          lock.unlock();
          const std::optional<Clock::time_point> again = fIdle ? fIdle() : std::nullopt;
          lock.lock();
          if (!fJobs.empty())
            break;
          if (again)
            fReady.wait_until(lock, *again);
          else
            fReady.wait(lock);
        }
        job = std::move(fJobs.front());
        fJobs.pop_front();
      }
      job();
    }
  }

  IdleHook fIdle;
  std::thread::id fThread;
  std::mutex fMutex;
  std::condition_variable fReady;
  std::deque<std::function<void()>> fJobs;
};

}  // namespace kit
