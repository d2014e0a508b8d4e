#include "app/RecordMessage.h"

#include <cstdio>

#include "kit/app/Message.h"

namespace {

// The field names are short; a buffer on the stack keeps every message free of another
// allocation for the name.
struct SerialField {
  explicit SerialField(const char* field) { std::snprintf(name, sizeof name, "%s_serial", field); }
  char name[64];
};

}  // namespace

void AddRecord(BMessage& message, const char* field, const void* record, uint64 serial)
{
  message.AddPointer(field, record);
  message.AddInt64(SerialField(field).name, static_cast<int64>(serial));
}

void* FindRecord(const BMessage& message, const char* field, uint64* serial)
{
  void* record = nullptr;
  if (message.FindPointer(field, &record) != B_OK)
    record = nullptr;
  int64 value = 0;
  // Without its serial a pointer names no record: 0 is no record's serial.
  *serial = message.FindInt64(SerialField(field).name, &value) == B_OK ? static_cast<uint64>(value) : 0;
  return record;
}

void AddTime(BMessage& message, const char* field, int64 seconds)
{
  message.AddInt64(field, seconds);
}

bool FindTime(const BMessage& message, const char* field, int64* seconds)
{
  int32 narrow = 0;
  if (message.FindInt64(field, seconds) == B_OK)
    return true;
  if (message.FindInt32(field, &narrow) != B_OK)
    return false;
  *seconds = narrow;
  return true;
}
