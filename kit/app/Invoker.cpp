// BInvoker's message and target, and sending a copy of the message.

#include "kit/app/Invoker.h"

#include "kit/app/Handler.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"

// Pairs an owned message with a messenger and sends through that messenger on Invoke. Both
// SetTarget overloads replace the messenger, the handler pointer and the has-target flag together,
// so the three always describe the same target.
BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) : fMessage(message)
{
  // During construction this virtual call runs BInvoker's own version, not a subclass's; its
  // status is dropped, so HasTarget() tells whether it worked.
  SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message)
{
  SetTarget(target);
}

BInvoker::~BInvoker()
{
  delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
  // Without this check, setting the message already held would delete it and keep the dangling
  // pointer.
  if (message == fMessage)
    return B_OK;
  delete fMessage;
  fMessage = message;
  return B_OK;
}

uint32 BInvoker::Command() const
{
  return fMessage ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
  status_t result = B_OK;
  fMessenger = BMessenger(handler, looper, &result);
  fTargetHandler = result == B_OK ? handler : nullptr;
  fHasTarget = result == B_OK;
  return result;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
  fMessenger = messenger;
  fTargetHandler = messenger.TargetHandler();
  // An invalid messenger still yields B_OK; HasTarget() then returns false.
  fHasTarget = messenger.IsValid();
  return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
  BLooper* target = fMessenger.Target(looper);
  if (target == nullptr)
    return nullptr;
  // With no particular handler set, the looper itself, also a BHandler, is the target.
  return fTargetHandler ? const_cast<BHandler*>(fTargetHandler) : target;
}

status_t BInvoker::Invoke(BMessage* message)
{
  BMessage* toSend = message ? message : fMessage;
  if (toSend == nullptr)
    return B_BAD_VALUE;
  return fMessenger.SendMessage(toSend, static_cast<BHandler*>(nullptr), fTimeout);
}

status_t BInvoker::SetTimeout(bigtime_t timeout)
{
  fTimeout = timeout;
  return B_OK;
}
