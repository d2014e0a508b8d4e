// BMessenger: sends messages to a handler of a looper without keeping the looper alive.

#pragma once

#include <memory>

#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
class MessagePort;

// Sends messages to a handler of a looper. It does not keep the looper alive: once the looper
// is gone, every send fails with B_BAD_PORT_ID and touches nothing.
//
// A synchronous send made from the target looper's own thread, or by a thread that holds the
// target's lock, would wait for itself: it fails at once with B_WOULD_BLOCK. A synchronous
// sender whose message is dropped unhandled (the looper quit or was deleted first) wakes with
// B_BAD_PORT_ID.
class BMessenger {
public:
  BMessenger();
  // Aims at handler (in its looper), or at looper's preferred handler when handler is null.
  explicit BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
  BMessenger(const BMessenger& other);
  BMessenger& operator=(const BMessenger& other);
  ~BMessenger();

  bool IsValid() const;

  // Queued: returns once the message is in the receiver's queue.
  status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
  status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr, bigtime_t timeout = INT64_MAX) const;
  // The same for a message the sender is done with: its fields move into the queue instead of
  // being copied (an announcement naming every product is megabytes).
  status_t SendMessage(BMessage&& message) const;
  // Synchronous: returns only after the receiver's handler has returned. reply receives what the
  // handler sent with SendReply, or an empty B_NO_REPLY message when it sent none.
  status_t SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout = INT64_MAX,
                       bigtime_t replyTimeout = INT64_MAX) const;

  // The target looper (also stored in *looper when given); null when it is gone.
  BLooper* Target(BLooper** looper) const;
  // The handler aimed at; null for the looper's preferred handler.
  const BHandler* TargetHandler() const { return fHandler; }
  bool IsTargetLocal() const { return true; }
  // Locks the target looper if it still exists; false (and nothing locked) when it is gone.
  bool LockTarget() const;

  bool operator==(const BMessenger& other) const;
  bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
  std::weak_ptr<MessagePort> fPort;
  const BHandler* fHandler = nullptr;
};
