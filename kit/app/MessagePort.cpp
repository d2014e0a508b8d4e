// A looper's queue and lock, and the reply slot that a synchronous sender waits on.

#include "kit/app/MessagePort.h"

#include <chrono>

#include "kit/app/PendingWork.h"

status_t BMessage::ReplySlot::SetReply(const BMessage& reply)
{
  std::lock_guard<std::mutex> lock(fMutex);
  // A reply after Fail or Complete is refused as well. Storing one wakes nobody, because Wait
  // watches fIsDone alone.
  if (fIsDone || fReplied)
    return B_DUPLICATE_REPLY;
  fReply = reply;
  fReplied = true;
  return B_OK;
}

void BMessage::ReplySlot::Complete()
{
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fIsDone)
      return;
    fIsDone = true;
    fStatus = B_OK;
  }
  fDone.notify_all();
}

void BMessage::ReplySlot::Fail(status_t status)
{
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fIsDone)
      return;
    fIsDone = true;
    fStatus = status;
    // Throws away a reply the handler may already have stored, so an error status comes with
    // B_NO_REPLY.
    fReply = BMessage(B_NO_REPLY);
  }
  fDone.notify_all();
}

status_t BMessage::ReplySlot::Wait(bigtime_t timeout, BMessage* reply)
{
  std::unique_lock<std::mutex> lock(fMutex);
  // Other negative timeouts wait without end too. On a timeout *reply is left untouched.
  if (timeout == B_INFINITE_TIMEOUT || timeout < 0) {
    fDone.wait(lock, [this] { return fIsDone; });
  } else if (!fDone.wait_for(lock, std::chrono::microseconds(timeout), [this] { return fIsDone; })) {
    return B_TIMED_OUT;
  }
  if (reply)
    *reply = fReply;
  return fStatus;
}

bool BMessage::ReplySlot::IsDone() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fIsDone;
}

MessagePort::~MessagePort()
{
  std::lock_guard<std::mutex> lock(fMutex);
  if (fCountedBusy)
    kit::PendingWork::Remove();
}

// Busy: read by a loop, and a message waits, one is being handled, or the loop is ending (a
// looper that quits counts until its thread is done with it).
void MessagePort::CountBusyLocked()
{
  const bool busy = fThread.load() >= 0 && (fClosed || fStop || fHandling || !fQueue.empty());
  if (busy == fCountedBusy)
    return;
  fCountedBusy = busy;
  if (busy)
    kit::PendingWork::Add();
  else
    kit::PendingWork::Remove();
}

void MessagePort::SetThread(thread_id thread)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fThread.store(thread);
  CountBusyLocked();
}

status_t MessagePort::Push(std::unique_ptr<BMessage> message)
{
  {
    std::lock_guard<std::mutex> lock(fMutex);
    if (!fClosed) {
      fQueue.push_back(std::move(message));
      CountBusyLocked();
      fArrived.notify_one();
      return B_OK;
    }
  }
  // Destroyed outside the lock: a synchronous sender is failed by the message's destructor.
  message.reset();
  return B_BAD_PORT_ID;
}

std::unique_ptr<BMessage> MessagePort::Next()
{
  std::unique_lock<std::mutex> lock(fMutex);
  fArrived.wait(lock, [this] { return fStop || fClosed || !fQueue.empty(); });
  if (fStop || fClosed)
    return nullptr;
  std::unique_ptr<BMessage> message = std::move(fQueue.front());
  fQueue.pop_front();
  fHandling = true;
  CountBusyLocked();
  return message;
}

void MessagePort::DoneHandling()
{
  std::lock_guard<std::mutex> lock(fMutex);
  fHandling = false;
  CountBusyLocked();
}

bool MessagePort::IsIdle() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fQueue.empty() && !fHandling;
}

void MessagePort::RequestStop()
{
  std::lock_guard<std::mutex> lock(fMutex);
  fStop = true;
  CountBusyLocked();
  fArrived.notify_all();
}

void MessagePort::ClearStop()
{
  std::lock_guard<std::mutex> lock(fMutex);
  fStop = false;
  CountBusyLocked();
}

bool MessagePort::StopRequested() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fStop;
}

void MessagePort::Close()
{
  std::deque<std::unique_ptr<BMessage>> dropped;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fClosed = true;
    fLooper = nullptr;
    dropped.swap(fQueue);
    CountBusyLocked();
    fArrived.notify_all();
  }
}

bool MessagePort::IsClosed() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fClosed;
}

size_t MessagePort::QueuedCount() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fQueue.size();
}

BLooper* MessagePort::Looper() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fLooper;
}

void MessagePort::Lock()
{
  std::unique_lock<std::mutex> lock(fLockMutex);
  std::thread::id me = std::this_thread::get_id();
  if (fCount > 0 && fOwner == me) {
    fCount++;
    return;
  }
  // With ticket 0 holding the lock and 1 and 2 waiting, the release sets fServing to 1; both
  // waiters wake but only ticket 1 passes. Recursive calls take no ticket.
  uint64 ticket = fNextTicket++;
  fLockFree.wait(lock, [&] { return fCount == 0 && fServing == ticket; });
  fOwner = me;
  fCount = 1;
}

void MessagePort::Unlock()
{
  // Notified with the mutex held: the next owner may end the looper and destroy this port as
  // soon as it has the lock, and it takes the lock through this mutex, so nothing here is
  // touched after the mutex is let go.
  std::lock_guard<std::mutex> lock(fLockMutex);
  if (fCount == 0 || fOwner != std::this_thread::get_id())
    return;
  if (--fCount > 0)
    return;
  fOwner = std::thread::id();
  fServing++;
  fLockFree.notify_all();
}

bool MessagePort::IsLockedByCaller() const
{
  std::lock_guard<std::mutex> lock(fLockMutex);
  return fCount > 0 && fOwner == std::this_thread::get_id();
}

int32 MessagePort::UnlockFully()
{
  int32 held;
  std::lock_guard<std::mutex> lock(fLockMutex);  // notified under it, as in Unlock
  if (fCount == 0 || fOwner != std::this_thread::get_id())
    return 0;
  held = fCount;
  fCount = 0;
  fOwner = std::thread::id();
  // Advances once however many levels were held, since they shared one ticket.
  fServing++;
  fLockFree.notify_all();
  return held;
}
