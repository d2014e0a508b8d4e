// Threads, their registry and mail, snoozing and the clocks.

#include "kit/kernel/OS.h"

#include <pthread.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kit/kernel/ThreadRegistry.h"

namespace kit {

namespace {

// Thin kernel calls such as spawn_thread and wait_for_thread forward to one process-wide registry
// that maps ids to shared records. Spawning only stores a record; resuming or waiting starts a
// detached std::thread, whose Body runs the function and ends in Finish, which publishes the exit
// value. fMutex guards the registry's map and run state, while each record has its own mailMutex,
// so a blocked sender or receiver does not hold up the registry. Program records share the ids,
// but they are reaped with waitpid inside Wait.
constexpr size_t kMailboxCapacity = 8;
constexpr size_t kMaxThreadName = 15;  // what the OS keeps of a thread name

// Threads that were not started by spawn_thread (main, std::thread) get a record the first time
// they ask for their id or their mail; it goes when the thread ends.
struct CurrentThread {
  std::shared_ptr<ThreadRecord> record;
  // Set only by Current(). A spawned thread leaves it false because Body calls Finish itself, and
  // a second Finish from the destructor must not happen.
  bool adopted = false;
  ~CurrentThread()
  {
    if (adopted && record)
      ThreadRegistry::Get().Finish(record, 0);
  }
};

thread_local CurrentThread tCurrent;

}  // namespace

ThreadRegistry& ThreadRegistry::Get()
{
  // Never destroyed: detached threads may still finish while the process exits.
  static ThreadRegistry* registry = new ThreadRegistry;
  return *registry;
}

std::shared_ptr<ThreadRecord> ThreadRegistry::Add(ThreadRecord::Kind kind, std::string name, int32 priority)
{
  auto record = std::make_shared<ThreadRecord>();
  record->kind = kind;
  record->name = std::move(name);
  record->priority = priority;
  std::lock_guard<std::mutex> lock(fMutex);
  // Ids count up from 1 under the lock and are not reused, so a late wait cannot reach a newer
  // thread by mistake.
  record->id = fNextId++;
  fRecords.emplace(record->id, record);
  return record;
}

std::shared_ptr<ThreadRecord> ThreadRegistry::Find(thread_id id)
{
  std::lock_guard<std::mutex> lock(fMutex);
  auto at = fRecords.find(id);
  return at == fRecords.end() ? nullptr : at->second;
}

// Programs and ended threads are skipped. If several live threads share a name, which one is
// returned depends on the map's order.
thread_id ThreadRegistry::FindByName(const char* name)
{
  std::lock_guard<std::mutex> lock(fMutex);
  for (const auto& [id, record] : fRecords)
    if (record->kind == ThreadRecord::Kind::Thread && !record->done && record->name == name)
      return id;
  return B_NAME_NOT_FOUND;
}

size_t ThreadRegistry::Count()
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fRecords.size();
}

int ThreadRegistry::CountWaiters(thread_id id)
{
  std::shared_ptr<ThreadRecord> record = Find(id);
  std::lock_guard<std::mutex> lock(fMutex);
  return record ? record->waiters : 0;
}

std::shared_ptr<ThreadRecord> ThreadRegistry::Current()
{
  if (tCurrent.record)
    return tCurrent.record;
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  auto record = Add(ThreadRecord::Kind::Thread, name, B_NORMAL_PRIORITY);
  {
    // Add has already released fMutex, which is not recursive, so it is taken again here. Marking
    // the record resumed keeps Wait from trying to start a thread that already runs and has no
    // function.
    std::lock_guard<std::mutex> lock(fMutex);
    record->resumed = true;
  }
  tCurrent.record = record;
  tCurrent.adopted = true;
  return record;
}

status_t ThreadRegistry::Start(const std::shared_ptr<ThreadRecord>& record)
{
  // Called with fMutex held.
  if (record->resumed)
    return B_BAD_THREAD_ID;
  record->resumed = true;
  // A failed thread creation clears resumed again, so the record stays startable and a later
  // resume or wait can retry.
  try {
    std::thread([record] { Body(record); }).detach();
  } catch (const std::system_error&) {
    record->resumed = false;
    return B_NO_MEMORY;
  }
  return B_OK;
}

void ThreadRegistry::MarkStarted(const std::shared_ptr<ThreadRecord>& record)
{
  std::lock_guard<std::mutex> lock(fMutex);
  record->resumed = true;
}

status_t ThreadRegistry::Resume(thread_id id)
{
  std::lock_guard<std::mutex> lock(fMutex);
  auto at = fRecords.find(id);
  if (at == fRecords.end())
    return B_BAD_THREAD_ID;
  // A program runs from the moment it is spawned, so resuming it succeeds without doing anything.
  if (at->second->kind == ThreadRecord::Kind::Process)
    return B_OK;
  return Start(at->second);
}

void ThreadRegistry::Body(std::shared_ptr<ThreadRecord> record)
{
  tCurrent.record = record;
  // Only the OS gets the shortened name, since pthread_setname_np refuses longer ones. The record
  // keeps the full name, which is what FindByName compares.
  std::string name = record->name.substr(0, kMaxThreadName);
  pthread_setname_np(pthread_self(), name.c_str());
  int32 result = record->function(record->data);
  Get().Finish(record, result);
}

void ThreadRegistry::Finish(const std::shared_ptr<ThreadRecord>& record, status_t exitValue)
{
  {
    // The mailbox closes first, under its own mutex, which is released before fMutex is taken.
    // Senders blocked on a full mailbox then wake and return B_BAD_THREAD_ID.
    std::lock_guard<std::mutex> lock(record->mailMutex);
    record->mailboxClosed = true;
  }
  record->mailChanged.notify_all();
  std::lock_guard<std::mutex> lock(fMutex);
  record->done = true;
  record->exitValue = exitValue;
  // Nobody waits: the thread is detached and its record goes now. Otherwise the last waiter
  // releases it once it has read the exit value.
  if (record->waiters == 0 && fRecords.erase(record->id) > 0) {
    fEnded.emplace_back(record->id, exitValue);
    // The oldest value drops out first: when a 257th is added, the first one is forgotten.
    if (fEnded.size() > kKeptExitValues)
      fEnded.pop_front();
  }
  record->finished.notify_all();
}

status_t ThreadRegistry::Wait(thread_id id, status_t* exitValue)
{
  std::unique_lock<std::mutex> lock(fMutex);
  auto at = fRecords.find(id);
  if (at == fRecords.end()) {
    // The thread ended with nobody waiting, so only its exit value is left. Reading it removes it,
    // and a second late wait for the same id fails.
    auto ended = std::find_if(fEnded.begin(), fEnded.end(), [id](const auto& e) { return e.first == id; });
    if (ended == fEnded.end())
      return B_BAD_THREAD_ID;
    if (exitValue)
      *exitValue = ended->second;
    fEnded.erase(ended);
    return B_OK;
  }
  std::shared_ptr<ThreadRecord> record = at->second;
  // A thread waiting for itself would never see done become true.
  if (record == tCurrent.record)
    return B_BAD_THREAD_ID;
  // Counted before the lock can be released, so Finish sees this waiter and leaves the record in
  // the map.
  record->waiters++;
  if (record->kind == ThreadRecord::Kind::Thread) {
    if (!record->resumed && Start(record) != B_OK) {
      record->waiters--;
      return B_NO_MEMORY;
    }
    record->finished.wait(lock, [&] { return record->done; });
  } else if (!record->done && !record->reaping) {
    // The first waiter claims the waitpid call, because a process can be reaped only once. Later
    // waiters take the last branch and sleep until done is set. The lock is dropped meanwhile so
    // that other registry calls can proceed.
    record->reaping = true;
    lock.unlock();
    int status = 0;
    pid_t reaped;
    do {
      reaped = waitpid(record->pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    lock.lock();
    // A normal exit gives the program's own status; death by signal gives 128 plus the signal
    // number, so SIGKILL (9) reads as 137.
    if (reaped < 0)
      record->exitValue = B_ERROR;
    else if (WIFEXITED(status))
      record->exitValue = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      record->exitValue = 128 + WTERMSIG(status);
    record->done = true;
    record->finished.notify_all();
  } else {
    record->finished.wait(lock, [&] { return record->done; });
  }
  if (exitValue)
    *exitValue = record->exitValue;
  // With two waiters the count goes from 2 to 1 to 0, and only the second one out erases the
  // record. Each still holds its own shared pointer while reading exitValue.
  if (--record->waiters == 0)
    fRecords.erase(record->id);
  return B_OK;
}

}  // namespace kit

using kit::ThreadRecord;
using kit::ThreadRegistry;

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
  if (function == nullptr)
    return B_BAD_VALUE;
  auto record = ThreadRegistry::Get().Add(ThreadRecord::Kind::Thread, name ? name : "", priority);
  record->function = function;
  record->data = data;
  return record->id;
}

status_t resume_thread(thread_id thread)
{
  return ThreadRegistry::Get().Resume(thread);
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
  return ThreadRegistry::Get().Wait(thread, exitValue);
}

thread_id find_thread(const char* name)
{
  if (name == nullptr)
    return ThreadRegistry::Get().Current()->id;
  return ThreadRegistry::Get().FindByName(name);
}

int32 thread_priority(thread_id thread)
{
  auto record = ThreadRegistry::Get().Find(thread);
  return record ? record->priority : B_BAD_THREAD_ID;
}

status_t send_data(thread_id thread, int32 code, const void* buffer, size_t bufferSize)
{
  auto record = ThreadRegistry::Get().Find(thread);
  if (!record || record->kind != ThreadRecord::Kind::Thread)
    return B_BAD_THREAD_ID;
  if (buffer == nullptr && bufferSize > 0)
    return B_BAD_VALUE;
  // Built before mailMutex is taken, so the byte copy happens outside the lock. Looking up the
  // sender's id gives a thread without a record one.
  kit::ThreadRecord::Mail mail{find_thread(nullptr), code, {}};
  if (bufferSize > 0) {
    const auto* bytes = static_cast<const uint8*>(buffer);
    mail.bytes.assign(bytes, bytes + bufferSize);
  }
  std::unique_lock<std::mutex> lock(record->mailMutex);
  record->mailChanged.wait(lock, [&] {
    return record->mailboxClosed || record->mailbox.size() < kit::kMailboxCapacity;
  });
  if (record->mailboxClosed)
    return B_BAD_THREAD_ID;
  record->mailbox.push_back(std::move(mail));
  // Senders and the receiver sleep on the same condition variable, so waking just one could pick a
  // thread whose condition still does not hold.
  record->mailChanged.notify_all();
  return B_OK;
}

int32 receive_data(thread_id* sender, void* buffer, size_t bufferSize)
{
  auto record = ThreadRegistry::Get().Current();
  std::unique_lock<std::mutex> lock(record->mailMutex);
  record->mailChanged.wait(lock, [&] { return !record->mailbox.empty(); });
  ThreadRecord::Mail mail = std::move(record->mailbox.front());
  record->mailbox.pop_front();
  record->mailChanged.notify_all();
  lock.unlock();
  if (sender)
    *sender = mail.sender;
  // Mail longer than the buffer is cut: of 10 bytes, a 4-byte buffer gets the first 4, and the
  // rest is lost because the mail has already left the queue.
  if (buffer && bufferSize > 0 && !mail.bytes.empty())
    std::memcpy(buffer, mail.bytes.data(), std::min(bufferSize, mail.bytes.size()));
  return mail.code;
}

bool has_data(thread_id thread)
{
  auto record = ThreadRegistry::Get().Find(thread);
  if (!record)
    return false;
  std::lock_guard<std::mutex> lock(record->mailMutex);
  return !record->mailbox.empty();
}

status_t snooze(bigtime_t microseconds)
{
  if (microseconds > 0)
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  return B_OK;
}

bigtime_t system_time()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened before multiplying so the seconds cannot overflow a narrower type. For example, 2 s
  // and 1500999 ns give 2001500.
  return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

namespace {

std::mutex gClockMutex;
std::function<uint32()> gClock;

}  // namespace

uint32 real_time_clock()
{
  // The function is copied under the lock but called outside it, so a test clock may itself
  // replace the clock without deadlocking.
  std::function<uint32()> clock;
  {
    std::lock_guard<std::mutex> lock(gClockMutex);
    clock = gClock;
  }
  if (clock)
    return clock();
  return static_cast<uint32>(::time(nullptr));
}

void kit::SetRealTimeClockForTesting(std::function<uint32()> clock)
{
  std::lock_guard<std::mutex> lock(gClockMutex);
  gClock = std::move(clock);
}
