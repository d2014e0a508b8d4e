// The queue and lock of one looper, and the slot a synchronous sender waits on for its reply.

#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/app/Message.h"

class BLooper;

// --- kit internals ---

// What a synchronous sender waits on. Fulfilled exactly once: by the looper after the handler has
// returned (with the handler's reply, or an empty B_NO_REPLY message), or with an error when the
// message is dropped without being handled.
struct BMessage::ReplySlot {
  // Keeps the handler's reply until the handler has returned. B_DUPLICATE_REPLY for a second one.
  status_t SetReply(const BMessage& reply);
  void Complete();
  void Fail(status_t status);
  // B_TIMED_OUT when nothing came within timeout (B_INFINITE_TIMEOUT waits for ever).
  status_t Wait(bigtime_t timeout, BMessage* reply);
  bool IsDone() const;

private:
  mutable std::mutex fMutex;
  std::condition_variable fDone;
  bool fIsDone = false;
  bool fReplied = false;
  status_t fStatus = B_OK;
  BMessage fReply{B_NO_REPLY};
};

// The queue and the lock of one looper. The looper holds it by shared_ptr, messengers by
// weak_ptr: a messenger that outlives its looper finds the port gone or closed and fails
// instead of touching the freed looper. The lock lives here rather than in the looper so that a
// thread can hold it and check IsClosed() while the looper may be on its way out.
class MessagePort {
public:
  explicit MessagePort(BLooper* looper) : fLooper(looper) {}
  ~MessagePort();
  MessagePort(const MessagePort&) = delete;
  MessagePort& operator=(const MessagePort&) = delete;

  // Takes the message; B_BAD_PORT_ID (and the message is destroyed) once the port is closed.
  status_t Push(std::unique_ptr<BMessage> message);
  // Blocks until a message arrives; null once a stop was requested or the port closed.
  std::unique_ptr<BMessage> Next();
  void RequestStop();
  // Lets a stopped loop run again (BApplication::Run after an earlier loop ended).
  void ClearStop();
  bool StopRequested() const;
  // Refuses further messages and destroys the queued ones (failing their synchronous senders).
  void Close();
  bool IsClosed() const;
  size_t QueuedCount() const;
  // A message taken with Next() counts as being handled until DoneHandling(); idle means
  // nothing queued and nothing being handled (for waiting until a program has settled).
  void DoneHandling();
  bool IsIdle() const;

  // Null once the port is closed.
  BLooper* Looper() const;
  // The thread of the loop that reads the port (−1: none); only a port read by a loop counts
  // in kit::PendingWork, since a queue nobody reads never empties.
  void SetThread(thread_id thread);
  thread_id Thread() const { return fThread.load(); }

  // The looper lock: recursive, and fair (first come, first served), so that a thread calling
  // Lock() gets in after the message being handled even when many more are queued.
  void Lock();
  void Unlock();
  bool IsLockedByCaller() const;
  // Releases every level the calling thread holds; returns how many that were.
  int32 UnlockFully();

private:
  // Tells kit::PendingWork when the port turns busy or idle; call with fMutex held after each
  // change of the queue, the handling, the stop, the close or the thread.
  void CountBusyLocked();

  mutable std::mutex fMutex;
  std::condition_variable fArrived;
  std::deque<std::unique_ptr<BMessage>> fQueue;
  bool fStop = false;
  bool fClosed = false;
  bool fHandling = false;
  bool fCountedBusy = false;
  BLooper* fLooper;
  std::atomic<thread_id> fThread{-1};

  mutable std::mutex fLockMutex;
  std::condition_variable fLockFree;
  std::thread::id fOwner;
  int32 fCount = 0;
  uint64 fNextTicket = 0;
  uint64 fServing = 0;
};
