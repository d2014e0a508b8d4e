// Announcements: what the application object tells the main window, queued until the records lock is let go.

#pragma once

#include <vector>

#include "app/RecordMessage.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class RecordGuard;

// The messages for the main window that a handler of the application thread has to send. They
// wait here until the handler has let go of the records lock (see RecordGuard) and go out, in
// the order they were made, with Send. A message that names a record carries its reference
// (app/RecordMessage.h); a record that may be gone by now (a basket a save deleted) is named by
// the reference taken while it was held.
class Announcements {
public:
  // `guard` is the records' guard, whose lock must not be held while they are sent.
  explicit Announcements(RecordGuard& guard) : fGuard(guard) {}
  Announcements(const Announcements&) = delete;
  Announcements& operator=(const Announcements&) = delete;

  // Where Send sends to: the main window, once it exists.
  void SetWindow(BMessenger window) { fWindow = window; }
  const BMessenger& Window() const { return fWindow; }

  BMessage& Announce(uint32 what);
  template <typename Record>
  BMessage& Announce(uint32 what, RecordRef<Record> record)
  {
    BMessage& message = Announce(what);
    AddRef(message, record);
    return message;
  }
  // Sends what is queued, in order; call without the records lock (checked).
  void Send();

private:
  RecordGuard& fGuard;
  BMessenger fWindow;
  std::vector<BMessage> fQueued;
};
