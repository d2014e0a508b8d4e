// Writing records with their serials and times into messages, and reading them back.

#include "app/RecordMessage.h"

#include <cstdio>

#include "kit/app/Message.h"

namespace {

// The field names are short; a buffer on the stack keeps every message free of another
// allocation for the name.
void NameSerialField(char (&name)[64], const char* field)
{
  std::snprintf(name, sizeof name, "%s_serial", field);
}

struct SerialField {
  explicit SerialField(const char* field) { NameSerialField(name, field); }
  char name[64];
};

}  // namespace

void AddRecord(BMessage& message, const char* field, const void* record, uint64 serial)
{
  RecordAdder(message, field).Add(record, serial);
}

RecordAdder::RecordAdder(BMessage& message, const char* field) : fMessage(message), fField(field)
{
  NameSerialField(fSerialField, field);
}

void RecordAdder::Add(const void* record, uint64 serial)
{
  fMessage.AddPointer(fField, record);
  fMessage.AddInt64(fSerialField, static_cast<int64>(serial));
}

void* FindRecord(const BMessage& message, const char* field, uint64* serial)
{
  return FindRecord(message, field, 0, serial);
}

void* FindRecord(const BMessage& message, const char* field, int32 index, uint64* serial)
{
  void* record = nullptr;
  if (message.FindPointer(field, index, &record) != B_OK)
    record = nullptr;
  int64 value = 0;
  // Without its serial a pointer names no record: 0 is no record's serial.
  *serial = message.FindInt64(SerialField(field).name, index, &value) == B_OK ? static_cast<uint64>(value) : 0;
  return record;
}

int32 CountRecords(const BMessage& message, const char* field)
{
  type_code type = 0;
  int32 count = 0;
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
  if (message.FindInt32(field, &narrow) != B_OK)
    return false;
  *seconds = narrow;
  return true;
}

std::vector<NamedRecord> FindRecords(const BMessage& message, const char* field)
{
  const int32 count = CountRecords(message, field);
  std::vector<NamedRecord> records;
  records.reserve(size_t(count));
  const SerialField serialField(field);
  for (int32 i = 0; i < count; ++i) {
    void* record = nullptr;
    int64 serial = 0;
    if (message.FindPointer(field, i, &record) != B_OK)
      record = nullptr;
    if (message.FindInt64(serialField.name, i, &serial) != B_OK)
      serial = 0;
    records.push_back({record, static_cast<uint64>(serial)});
  }
  return records;
}
