// Writing record references and times into messages, and reading them back.

#include "app/RecordMessage.h"

#include "kit/app/Message.h"

// Carries a record reference as two fields, the pointer and its serial, paired by their index, and
// a time as 64-bit seconds. Reading a reference back does not touch the record itself.
void record_message::Add(BMessage& message, const char* field, const char* serialField, const void* record,
                         uint64 serial)
{
  message.AddPointer(field, record);
  message.AddInt64(serialField, static_cast<int64>(serial));
}

void* record_message::Find(const BMessage& message, const char* field, const char* serialField, int32 index,
                           uint64* serial)
{
  void* record = nullptr;
  if (message.FindPointer(field, index, &record) != B_OK)
    record = nullptr;
  // The serial was cast to signed for the message; casting it back restores the same 64 bits.
  int64 value = 0;
  // Without its serial a pointer names no record: 0 is no record's serial.
  *serial = message.FindInt64(serialField, index, &value) == B_OK ? static_cast<uint64>(value) : 0;
  return record;
}

int32 record_message::Count(const BMessage& message, const char* field)
{
  type_code type = 0;
  int32 count = 0;
  // A field of another type counts as empty, so a loop up to this count meets only pointers.
  if (message.GetInfo(field, &type, &count) != B_OK || type != B_POINTER_TYPE)
    return 0;
  return count;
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
  // A time held as 32 bits is accepted too, and widened.
  if (message.FindInt32(field, &narrow) != B_OK)
    return false;
  *seconds = narrow;
  return true;
}
