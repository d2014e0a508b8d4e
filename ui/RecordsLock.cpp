// Taking and giving back a RecordGuard's records lock.

#include "ui/RecordsLock.h"

#include "app/RecordGuard.h"

RecordsLock::RecordsLock(RecordGuard* guard) : fGuard(guard)
{
  if (fGuard)
    fGuard->Lock().Lock();
}

RecordsLock::~RecordsLock()
{
  if (fGuard)
    fGuard->Lock().Unlock();
}
