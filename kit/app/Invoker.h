// BInvoker: a message and the target a copy of it is sent to.

#pragma once

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

// A message and a target; Invoke sends a copy of the message to the target.
class BInvoker {
public:
  BInvoker();
  BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
  BInvoker(BMessage* message, BMessenger target);
  virtual ~BInvoker();
  BInvoker(const BInvoker&) = delete;
  BInvoker& operator=(const BInvoker&) = delete;

  // Takes ownership of message; deletes the old one.
  virtual status_t SetMessage(BMessage* message);
  BMessage* Message() const { return fMessage; }
  uint32 Command() const;

  virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
  virtual status_t SetTarget(BMessenger messenger);
  bool IsTargetLocal() const { return true; }
  BHandler* Target(BLooper** looper = nullptr) const;
  BMessenger Messenger() const { return fMessenger; }
  bool HasTarget() const { return fHasTarget; }

  // Sends a copy of message, or of the invoker's own message when message is null. Fails with
  // B_BAD_VALUE when there is neither.
  virtual status_t Invoke(BMessage* message = nullptr);

  status_t SetTimeout(bigtime_t timeout);
  bigtime_t Timeout() const { return fTimeout; }

private:
  BMessage* fMessage = nullptr;  // owned
  BMessenger fMessenger;
  const BHandler* fTargetHandler = nullptr;
  bool fHasTarget = false;
  bigtime_t fTimeout = INT64_MAX;
};
