// BLooper: a handler with its own thread, message queue and lock.

#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/support/SupportDefs.h"

class BMessage;
class BMessageFilter;
class MessagePort;

constexpr int32 B_LOOPER_PORT_DEFAULT_CAPACITY = 200;

// A handler with its own thread and message queue. Messages are handled one at a time, in the
// order they arrived, in the looper's thread, which holds the looper's lock while it handles
// one. Run() starts the thread (BApplication runs the loop in the calling thread instead).
//
// The queue does not block senders: portCapacity is accepted for compatibility and ignored, so
// that the application thread can announce tens of thousands of records to a window without
// ever waiting for it.
//
// A message sent to a handler other than the looper itself is dispatched only while that
// handler is added to the looper (AddHandler; a window adds its views). A handler deleted
// before its message is handled leaves the looper in its destructor, and the message is dropped.
//
// Never delete a looper whose loop runs; Quit() it.
class BLooper : public BHandler {
public:
  explicit BLooper(const char* name = nullptr, int32 priority = 10,
                   int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
  ~BLooper() override;

  // Starts the looper's thread; returns its id.
  virtual thread_id Run();
  // Ends the loop and deletes the looper.
  // From the looper's own thread (inside a handler) it returns at once; the loop ends and the
  // looper is deleted after the current message. From another thread the caller should hold the
  // lock; Quit releases it, waits until the loop has ended and the looper is deleted, and
  // returns. A looper whose loop never ran is deleted at once.
  virtual void Quit();
  // Asked on B_QUIT_REQUESTED; true lets the looper quit. The default says yes.
  virtual bool QuitRequested();

  // Puts the message (a copy; the caller keeps the original) into the queue. Without a handler,
  // or with a null one, the message goes to PreferredHandler() when it is handled.
  // B_MISMATCHED_VALUES for a handler of another looper.
  status_t PostMessage(uint32 command);
  status_t PostMessage(uint32 command, BHandler* handler);
  status_t PostMessage(BMessage* message);
  status_t PostMessage(BMessage* message, BHandler* handler);

  // Hands a message to its handler; runs in the looper's thread after the common filters. The
  // default answers B_QUIT_REQUESTED sent to the looper itself (QuitRequested(), then Quit()
  // when it agrees) and passes everything else to handler->MessageReceived().
  virtual void DispatchMessage(BMessage* message, BHandler* handler);
  // Answers B_QUIT_REQUESTED like DispatchMessage (for one that reached the looper through a
  // handler chain); drops everything else.
  void MessageReceived(BMessage* message) override;

  // The message currently being handled, null outside a handler.
  BMessage* CurrentMessage() const { return fCurrentMessage; }

  // Recursive, and fair: another thread that calls Lock() gets in once the message being
  // handled is done, before the loop takes the next one. Only for a looper known to exist; for
  // one that may be gone, BMessenger::LockTarget() is safe.
  bool Lock();
  void Unlock();
  bool IsLocked() const;  // held by the calling thread
  thread_id Thread() const { return fThread.load(); }
  bool IsRunning() const { return fRunning.load(); }
  // Messages waiting in the queue (not counting the one being handled).
  int32 CountQueuedMessages() const;
  // Nothing queued and not inside a handler.
  bool IsIdle() const;
  // True when every looper whose loop runs is idle (tests wait for this).
  static bool AllLoopersIdle();
  // Returns once every looper whose loop runs is idle (true), false when the timeout passed.
  static bool WaitForAllLoopersIdle(bigtime_t timeout);

  // Call these in the looper's thread or with the lock held.
  void AddHandler(BHandler* handler);
  bool RemoveHandler(BHandler* handler);
  int32 CountHandlers() const { return static_cast<int32>(fHandlers.size()); }

  // Common filters run in the order added, before any handler, only for messages whose code
  // they accept, and stop at the first B_SKIP_MESSAGE. The looper owns them and deletes them
  // with itself; RemoveCommonFilter gives ownership back to the caller.
  void AddCommonFilter(BMessageFilter* filter);
  bool RemoveCommonFilter(BMessageFilter* filter);

  // The handler that gets messages sent without an explicit one (a window: its focus view).
  // The default is the looper itself; null also means the looper itself.
  virtual BHandler* PreferredHandler();

  // --- kit internals ---
  std::shared_ptr<MessagePort> Port() const { return fPort; }
  // Runs the loop in the calling thread until a stop is requested.
  void RunLoop();

protected:
  // Called in the looper's thread when the loop ends, before the looper is deleted.
  virtual void LoopEnded() {}
  // Ask the loop to end after the current message without deleting anything.
  void StopLoop();

private:
  static int32 LoopThread(void* data);
  void EndLoop();
  void HandleMessage(BMessage* message);
  BHandler* ResolveTarget(const BMessage& message);
  void HandleQuitRequest();
  bool RunFilters(BMessage* message, BHandler** target);

  std::shared_ptr<MessagePort> fPort;
  std::vector<BMessageFilter*> fCommonFilters;  // owned
  std::vector<BHandler*> fHandlers;
  BMessage* fCurrentMessage = nullptr;
  std::atomic<thread_id> fThread{-1};
  int32 fPriority;
  std::atomic<bool> fRunning{false};
  struct State;
  std::unique_ptr<State> fState;
};
