// The queue of messages for the main window and its sending once the records lock is let go.

#include "app/Announcements.h"


BMessage& Announcements::Announce(uint32 what)
{
  return fQueued.emplace_back(what);
}

void Announcements::Send()
{
  for (BMessage& message : fQueued)
    fWindow.SendMessage(&message);
  fQueued.clear();
}
