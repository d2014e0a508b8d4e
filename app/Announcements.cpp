// The queue of messages for the main window and its sending once the records lock is let go.

#include "app/Announcements.h"

#include "app/RecordMessage.h"
#include "app/Records.h"

BMessage& Announcements::Announce(uint32 what)
{
  return fQueued.emplace_back(what);
}

BMessage& Announcements::Announce(uint32 what, const char* field, const void* record, uint64 serial)
{
  BMessage& message = Announce(what);
  AddRecord(message, field, record, serial);
  return message;
}

BMessage& Announcements::Announce(uint32 what, const char* field, const product_f* product)
{
  return Announce(what, field, product, product->serial);
}

BMessage& Announcements::Announce(uint32 what, const char* field, const trade_info* line)
{
  return Announce(what, field, line, line->serial);
}

void Announcements::Send()
{
  for (BMessage& message : fQueued)
    fWindow.SendMessage(&message);
  fQueued.clear();
}
