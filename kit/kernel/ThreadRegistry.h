// The bookkeeping behind thread ids: spawned threads, threads that asked for an id, started programs.

#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "kit/kernel/OS.h"

namespace kit {

// --- kit internals ---

// The bookkeeping behind a thread_id: a thread started with spawn_thread, a thread that asked for
// its id or its mail (main, a std::thread), or a program started with load_image.
struct ThreadRecord {
  enum class Kind { Thread, Process };
  struct Mail {
    thread_id sender;
    int32 code;
    std::vector<uint8> bytes;
  };

  thread_id id = -1;
  Kind kind = Kind::Thread;
  std::string name;
  int32 priority = B_NORMAL_PRIORITY;
  thread_func function = nullptr;
  void* data = nullptr;
  pid_t pid = -1;

  // Guarded by the registry's mutex.
  bool resumed = false;
  bool done = false;
  bool reaping = false;
  status_t exitValue = B_OK;
  int waiters = 0;
  std::condition_variable finished;

  std::mutex mailMutex;
  std::condition_variable mailChanged;
  std::deque<Mail> mailbox;
  bool mailboxClosed = false;
};

// Every live thread_id. A record goes once its thread has ended and been waited for; a thread
// that nobody waits for is detached and its record goes when it ends. Of such a thread only the
// exit value is kept, among the last kKeptExitValues, so that a wait that comes just too late
// still gets it.
class ThreadRegistry {
public:
  static ThreadRegistry& Get();

  std::shared_ptr<ThreadRecord> Add(ThreadRecord::Kind kind, std::string name, int32 priority);
  std::shared_ptr<ThreadRecord> Find(thread_id id);
  thread_id FindByName(const char* name);
  // The calling thread's record, created on first use.
  std::shared_ptr<ThreadRecord> Current();
  // Records held (for tests that check nothing leaks).
  size_t Count();
  // Threads inside wait_for_thread for this one (for tests that need every waiter in place).
  int CountWaiters(thread_id id);

  status_t Resume(thread_id id);
  status_t Wait(thread_id id, status_t* exitValue);
  void Finish(const std::shared_ptr<ThreadRecord>& record, status_t exitValue);

  // A started program: its record is done once waited for.
  void MarkStarted(const std::shared_ptr<ThreadRecord>& record);

private:
  ThreadRegistry() = default;
  status_t Start(const std::shared_ptr<ThreadRecord>& record);
  static void Body(std::shared_ptr<ThreadRecord> record);

  std::mutex fMutex;
  static constexpr size_t kKeptExitValues = 256;
  std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> fRecords;
  std::deque<std::pair<thread_id, status_t>> fEnded;
  thread_id fNextId = 1;
};

}  // namespace kit
