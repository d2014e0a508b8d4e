// The queue of messages for the main window and its sending once the records lock is let go.

#include "app/Announcements.h"

#include <utility>

#include "app/RecordGuard.h"
#include "kit/support/Assert.h"

BMessage& Announcements::Announce(uint32 what)
{
  return fQueued.emplace_back(what);
}

void Announcements::Send()
{
  // A window thread waiting for the lock would never take the message, nor let go of it.
  kit::Precondition(!fGuard.Lock().IsLocked(), "the window is told with the records lock let go");
  for (BMessage& message : fQueued)
    fWindow.SendMessage(std::move(message));
  fQueued.clear();
}
