// Writing and reading a message's record fields by hand.

#include "tests/support/RecordFields.h"

#include <string>

#include "kit/app/Message.h"

namespace {

std::string SerialField(const char* field)
{
  return std::string(field) + "_serial";
}

}  // namespace

void AddRecord(BMessage& message, const char* field, const void* record, uint64 serial)
{
  // Both fields are added in one call, so the n-th pointer and the n-th serial stay at the same
  // index.
  message.AddPointer(field, record);
  // The cast keeps all 64 bits: the largest uint64 travels as -1, and FindRecord casts it back.
  message.AddInt64(SerialField(field).c_str(), static_cast<int64>(serial));
}

void* FindRecord(const BMessage& message, const char* field, uint64* serial)
{
  return FindRecord(message, field, 0, serial);
}

void* FindRecord(const BMessage& message, const char* field, int32 index, uint64* serial)
{
  void* record = nullptr;
  // Pointer and serial are looked up independently, so a missing pointer still lets the serial
  // through, and the other way round.
  if (message.FindPointer(field, index, &record) != B_OK)
    record = nullptr;
  int64 value = 0;
  *serial = message.FindInt64(SerialField(field).c_str(), index, &value) == B_OK ? static_cast<uint64>(value) : 0;
  return record;
}

int32 CountRecords(const BMessage& message, const char* field)
{
  type_code type = 0;
  int32 count = 0;
  if (message.GetInfo(field, &type, &count) != B_OK)
    return 0;
  return count;
}
