#pragma once

#include <memory>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/support/SupportDefs.h"

class BMessage;
class BMessageFilter;
struct MessagePort;

constexpr int32 B_LOOPER_PORT_DEFAULT_CAPACITY = 200;

// A handler with its own thread and message queue. Messages are handled one at a time, in the
// order they arrived, in the looper's thread, which holds the looper's lock while it handles
// one. Run() starts the thread (BApplication runs the loop in the calling thread instead).
class BLooper : public BHandler {
public:
  explicit BLooper(const char* name = nullptr, int32 priority = 10,
                   int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
  ~BLooper() override;

  // Starts the looper's thread; returns its id.
  virtual thread_id Run();
  // Stops the loop and deletes the looper. Called from the looper's own thread it does not
  // return; from another thread the caller must hold the lock, and Quit waits for the thread.
  virtual void Quit();
  virtual bool QuitRequested();

  // Puts the message (a copy; the caller keeps the original) into the queue.
  status_t PostMessage(uint32 command);
  status_t PostMessage(BMessage* message);
  status_t PostMessage(BMessage* message, BHandler* handler);

  // Hands a message to its handler; runs in the looper's thread after the common filters.
  virtual void DispatchMessage(BMessage* message, BHandler* handler);
  void MessageReceived(BMessage* message) override;

  // The message currently being handled, null outside a handler.
  BMessage* CurrentMessage() const { return fCurrentMessage; }

  bool Lock();
  void Unlock();
  bool IsLocked() const;  // held by the calling thread
  thread_id Thread() const { return fThread; }
  bool IsRunning() const { return fRunning; }

  void AddHandler(BHandler* handler);
  bool RemoveHandler(BHandler* handler);

  // Common filters run in the order added, before any handler, and stop at the first
  // B_SKIP_MESSAGE. The looper owns them.
  void AddCommonFilter(BMessageFilter* filter);
  bool RemoveCommonFilter(BMessageFilter* filter);

  // The handler that gets messages sent without an explicit one (a window: its focus view).
  virtual BHandler* PreferredHandler();

  // --- kit internals ---
  std::shared_ptr<MessagePort> Port() const { return fPort; }
  // Runs the loop in the calling thread until the looper quits.
  void RunLoop();

protected:
  // Called in the looper's thread when the loop ends, before the looper is deleted.
  virtual void LoopEnded() {}
  // Ask the loop to end after the current message without deleting anything.
  void StopLoop();

private:
  bool RunFilters(BMessage* message, BHandler** target);

  std::shared_ptr<MessagePort> fPort;
  std::vector<BMessageFilter*> fCommonFilters;
  std::vector<BHandler*> fHandlers;
  BMessage* fCurrentMessage = nullptr;
  thread_id fThread = -1;
  int32 fPriority;
  bool fRunning = false;
  struct State;
  std::unique_ptr<State> fState;
};
