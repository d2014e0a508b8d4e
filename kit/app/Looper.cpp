// BLooper's thread, its loop over the queue, its lock, and who deletes the looper when it quits.

#include "kit/app/Looper.h"

#include <algorithm>
#include <mutex>

#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/MessagePort.h"
#include "kit/app/PendingWork.h"
#include "kit/kernel/OS.h"

// Who deletes the looper, and when. The loop thread and a thread calling Quit() meet here; the
// port lock orders them (see EndLoop and Quit).
struct BLooper::State {
  enum class Phase { NotStarted, Running, Ended };
  std::mutex mutex;
  Phase phase = Phase::NotStarted;
  bool deleteOnEnd = false;
};

BLooper::BLooper(const char* name, int32 priority, int32 /*portCapacity*/)
  : BHandler(name), fPort(std::make_shared<MessagePort>(this)), fPriority(priority), fState(std::make_unique<State>())
{
  SetLooper(this);
}

BLooper::~BLooper()
{
  fPort->Close();
  for (BMessageFilter* filter : fCommonFilters)
    delete filter;
  fCommonFilters.clear();
  for (BHandler* handler : fHandlers)
    handler->SetLooper(nullptr);
  fHandlers.clear();
  SetLooper(nullptr);
}

thread_id BLooper::Run()
{
  {
    std::lock_guard<std::mutex> lock(fState->mutex);
    if (fState->phase != State::Phase::NotStarted)
      return fThread.load();
    fState->phase = State::Phase::Running;
  }
  const char* name = Name()[0] != '\0' ? Name() : "looper";
  thread_id thread = spawn_thread(&BLooper::LoopThread, name, fPriority, this);
  if (thread < 0) {
    std::lock_guard<std::mutex> lock(fState->mutex);
    fState->phase = State::Phase::NotStarted;
    return thread;
  }
  fThread.store(thread);
  fPort->SetThread(thread);
  fRunning.store(true);
  resume_thread(thread);
  return thread;
}

int32 BLooper::LoopThread(void* data)
{
  BLooper* looper = static_cast<BLooper*>(data);
  // Held past the looper's deletion: until this thread is done with it, the looper is not idle.
  std::shared_ptr<MessagePort> port = looper->fPort;
  looper->RunLoop();
  looper->EndLoop();
  port->SetThread(-1);
  return 0;
}

void BLooper::RunLoop()
{
  fRunning.store(true);
  while (std::unique_ptr<BMessage> message = fPort->Next()) {
    fPort->Lock();
    if (fPort->StopRequested()) {
      fPort->Unlock();
      break;
    }
    HandleMessage(message.get());
    message.reset();
    fPort->DoneHandling();
    fPort->Unlock();
  }
  fPort->DoneHandling();
  fRunning.store(false);
}

// The port is closed under the lock before the looper is deleted. So a thread that holds the
// lock and finds the port open knows the looper will not go away before it unlocks.
void BLooper::EndLoop()
{
  LoopEnded();
  std::shared_ptr<MessagePort> port = fPort;
  port->Lock();
  bool deleteNow;
  {
    std::lock_guard<std::mutex> lock(fState->mutex);
    fState->phase = State::Phase::Ended;
    deleteNow = fState->deleteOnEnd;
  }
  if (deleteNow)
    port->Close();
  port->Unlock();
  if (deleteNow)
    delete this;
}

void BLooper::HandleMessage(BMessage* message)
{
  BHandler* target = ResolveTarget(*message);
  fCurrentMessage = message;
  message->SetDelivered(true);
  if (RunFilters(message, &target) && target)
    DispatchMessage(message, target);
  fCurrentMessage = nullptr;
  // The handler has returned: now, and not earlier, a synchronous sender may go on.
  if (std::shared_ptr<BMessage::ReplySlot> slot = message->TakeReplySlot())
    slot->Complete();
}

BHandler* BLooper::ResolveTarget(const BMessage& message)
{
  if (message.TargetIsPreferred()) {
    BHandler* preferred = PreferredHandler();
    return preferred ? preferred : this;
  }
  BHandler* handler = static_cast<BHandler*>(message.TargetHandler());
  if (handler == this)
    return this;
  // Compared as an address only: the handler may be gone, and then it is no longer in the list.
  if (std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end())
    return handler;
  return nullptr;
}

bool BLooper::RunFilters(BMessage* message, BHandler** target)
{
  for (size_t i = 0; i < fCommonFilters.size(); i++) {
    BMessageFilter* filter = fCommonFilters[i];
    // The code is read anew for every filter: an earlier one may have changed it.
    if (!filter->Accepts(message->what))
      continue;
    if (filter->Filter(message, target) == B_SKIP_MESSAGE)
      return false;
  }
  return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
  if (message->what == B_QUIT_REQUESTED && handler == this) {
    HandleQuitRequest();
    return;
  }
  handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
  if (message->what == B_QUIT_REQUESTED) {
    HandleQuitRequest();
    return;
  }
  BHandler::MessageReceived(message);
}

void BLooper::HandleQuitRequest()
{
  if (QuitRequested())
    Quit();
}

bool BLooper::QuitRequested()
{
  return true;
}

void BLooper::Quit()
{
  std::shared_ptr<MessagePort> port = fPort;
  const bool ownThread = find_thread(nullptr) == fThread.load();
  // Taken (again) so that the loop thread cannot be inside EndLoop while the phase is read.
  port->Lock();
  State::Phase phase;
  bool deletionUnderway;
  {
    std::lock_guard<std::mutex> lock(fState->mutex);
    phase = fState->phase;
    deletionUnderway = fState->deleteOnEnd;
    if (phase == State::Phase::Running)
      fState->deleteOnEnd = true;
  }
  if (phase == State::Phase::Running) {
    port->RequestStop();
    if (ownThread) {
      port->Unlock();
      return;
    }
    thread_id thread = fThread.load();
    port->UnlockFully();
    // The loop thread deletes the looper on its way out.
    status_t ignored;
    wait_for_thread(thread, &ignored);
    return;
  }
  port->UnlockFully();
  if (!deletionUnderway)
    delete this;
}

void BLooper::StopLoop()
{
  fPort->RequestStop();
}

status_t BLooper::PostMessage(uint32 command)
{
  BMessage message(command);
  return PostMessage(&message, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler)
{
  BMessage message(command);
  return PostMessage(&message, handler);
}

status_t BLooper::PostMessage(BMessage* message)
{
  return PostMessage(message, nullptr);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
  if (message == nullptr)
    return B_BAD_VALUE;
  if (handler && handler != this && handler->Looper() != this)
    return B_MISMATCHED_VALUES;
  auto copy = std::make_unique<BMessage>(*message);
  copy->SetTargetToken(handler, handler == nullptr);
  return fPort->Push(std::move(copy));
}

bool BLooper::Lock()
{
  fPort->Lock();
  return true;
}

void BLooper::Unlock()
{
  fPort->Unlock();
}

bool BLooper::IsLocked() const
{
  return fPort->IsLockedByCaller();
}

int32 BLooper::CountQueuedMessages() const
{
  return static_cast<int32>(fPort->QueuedCount());
}

bool BLooper::IsIdle() const
{
  return fPort->IsIdle();
}

// Only loops that run count (a queue nobody reads never empties); a loop that is ending counts
// until its thread is done, so that a window that quits is gone once everything is idle. Each
// port keeps its part of the count itself (MessagePort::CountBusyLocked).
bool BLooper::AllLoopersIdle()
{
  return kit::PendingWork::None();
}

bool BLooper::WaitForAllLoopersIdle(bigtime_t timeout)
{
  return kit::PendingWork::WaitForNone(timeout);
}

void BLooper::AddHandler(BHandler* handler)
{
  if (handler == nullptr || handler == this)
    return;
  if (handler->Looper() && handler->Looper() != this)
    return;
  if (std::find(fHandlers.begin(), fHandlers.end(), handler) == fHandlers.end())
    fHandlers.push_back(handler);
  handler->SetLooper(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
  auto at = std::find(fHandlers.begin(), fHandlers.end(), handler);
  if (at == fHandlers.end())
    return false;
  fHandlers.erase(at);
  handler->SetLooper(nullptr);
  return true;
}

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
  if (filter == nullptr)
    return;
  if (std::find(fCommonFilters.begin(), fCommonFilters.end(), filter) != fCommonFilters.end())
    return;
  filter->SetLooper(this);
  fCommonFilters.push_back(filter);
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
  auto at = std::find(fCommonFilters.begin(), fCommonFilters.end(), filter);
  if (at == fCommonFilters.end())
    return false;
  fCommonFilters.erase(at);
  filter->SetLooper(nullptr);
  return true;
}

BHandler* BLooper::PreferredHandler()
{
  return this;
}
