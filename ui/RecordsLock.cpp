// Taking and giving back a RecordGuard's records lock.

#include "ui/RecordsLock.h"

#include "app/RecordGuard.h"

RecordsLock::RecordsLock(RecordGuard& guard) : fGuard(guard)
{
  fGuard.Lock().Lock();
}

RecordsLock::~RecordsLock()
{
  fGuard.Lock().Unlock();
}
