// BMessenger's sends: queued, synchronous with a reply, and refused once the looper is gone.

#include "kit/app/Messenger.h"

#include "kit/app/Handler.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/MessagePort.h"
#include "kit/kernel/OS.h"

// Each send turns the weak port reference into a strong one, builds a heap message marked with the
// handler and pushes it; the port decides under its own mutex whether it is still open. A
// synchronous send also attaches a reply slot and then waits on it. The state is the pair fPort
// and fHandler, and after construction the handler pointer is only passed on or compared here.
BMessenger::BMessenger() = default;

// On an error fPort stays empty, so later sends return B_BAD_PORT_ID even if the caller passed no
// result.
BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
  status_t status = B_OK;
  if (handler) {
    BLooper* owner = handler->Looper();
    if (owner == nullptr)
      status = B_BAD_HANDLER;
    else if (looper && looper != owner)
      status = B_MISMATCHED_VALUES;
    else {
      fPort = owner->Port();
      // The looper as its own handler and "no handler" differ: the first goes to the looper,
      // the second to its preferred handler.
      fHandler = handler;
    }
  } else if (looper) {
    fPort = looper->Port();
  } else {
    status = B_BAD_VALUE;
  }
  if (result)
    *result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;

bool BMessenger::IsValid() const
{
  std::shared_ptr<MessagePort> port = fPort.lock();
  // A closed port can outlive its looper while someone still holds a reference, so both tests are
  // needed.
  return port && !port->IsClosed();
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
  BMessage message(command);
  return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t /*timeout*/) const
{
  if (message == nullptr)
    return B_BAD_VALUE;
  std::shared_ptr<MessagePort> port = fPort.lock();
  if (!port)
    return B_BAD_PORT_ID;
  auto copy = std::make_unique<BMessage>(*message);
  // The copy is marked, not the caller's message. The flag is true for a null handler, meaning the
  // preferred one.
  copy->SetTargetToken(const_cast<BHandler*>(fHandler), fHandler == nullptr);
  if (replyTo)
    copy->SetReplyTo(BMessenger(replyTo));
  return port->Push(std::move(copy));
}

// If the port is gone, message is left intact; if it is merely closed, the fields have already
// moved and are lost with the refused message.
status_t BMessenger::SendMessage(BMessage&& message) const
{
  std::shared_ptr<MessagePort> port = fPort.lock();
  if (!port)
    return B_BAD_PORT_ID;
  auto moved = std::make_unique<BMessage>(std::move(message));
  moved->SetTargetToken(const_cast<BHandler*>(fHandler), fHandler == nullptr);
  return port->Push(std::move(moved));
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t /*deliveryTimeout*/,
                                 bigtime_t replyTimeout) const
{
  if (message == nullptr)
    return B_BAD_VALUE;
  std::shared_ptr<MessagePort> port = fPort.lock();
  if (!port)
    return B_BAD_PORT_ID;
  // Waiting here would keep the looper from ever getting to the message.
  if (port->Thread() == find_thread(nullptr) || port->IsLockedByCaller())
    return B_WOULD_BLOCK;
  // Shared rather than on this stack, because the wait can time out while the message is still
  // queued.
  auto slot = std::make_shared<BMessage::ReplySlot>();
  auto copy = std::make_unique<BMessage>(*message);
  copy->SetTargetToken(const_cast<BHandler*>(fHandler), fHandler == nullptr);
  copy->SetReplySlot(slot);
  status_t status = port->Push(std::move(copy));
  if (status != B_OK)
    return status;
  // Let go of the port while waiting: the looper may be deleted meanwhile, which fails the slot.
  port.reset();
  // Wait leaves this untouched on a timeout, so the caller then gets an empty B_NO_REPLY message.
  BMessage answer(B_NO_REPLY);
  status = slot->Wait(replyTimeout, &answer);
  if (reply)
    *reply = answer;
  return status;
}

BLooper* BMessenger::Target(BLooper** looper) const
{
  std::shared_ptr<MessagePort> port = fPort.lock();
  BLooper* target = port ? port->Looper() : nullptr;
  if (looper)
    *looper = target;
  return target;
}

bool BMessenger::LockTarget() const
{
  std::shared_ptr<MessagePort> port = fPort.lock();
  if (!port)
    return false;
  port->Lock();
  // Tested only once the lock is held, since the looper may have closed the port while this thread
  // waited. After true, the caller owes an unlock.
  if (port->IsClosed()) {
    port->Unlock();
    return false;
  }
  return true;
}

bool BMessenger::operator==(const BMessenger& other) const
{
  // Compares which port is shared, not its address, so it still works after the port is gone. Two
  // default-made messengers are equal.
  return !fPort.owner_before(other.fPort) && !other.fPort.owner_before(fPort) && fHandler == other.fHandler;
}
