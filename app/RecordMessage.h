// Records and times in messages: a record as its RecordRef under its kind's field, a time in 64 bits.
#pragma once

#include <vector>

#include "app/RecordRef.h"
#include "kit/support/SupportDefs.h"

class BMessage;
struct basket_f;
struct product_f;
struct trade_info;

// A record travels in a message as its pointer under its kind's field ("basket", "tradeinfo",
// "product") and, beside it, its serial (see RecordGuard) as an int64 under the same name with
// "_serial" appended ("basket_serial"). The receiver resolves the pair with the guard, never the
// pointer alone. Every message that names a record is written by AddRef and read by FindRef.
template <typename Record>
struct RecordField;
template <>
struct RecordField<basket_f> {
  static constexpr const char* kName = "basket";
  static constexpr const char* kSerial = "basket_serial";
};
template <>
struct RecordField<trade_info> {
  static constexpr const char* kName = "tradeinfo";
  static constexpr const char* kSerial = "tradeinfo_serial";
};
template <>
struct RecordField<product_f> {
  static constexpr const char* kName = "product";
  static constexpr const char* kSerial = "product_serial";
};

// The untyped halves of AddRef and FindRef, which alone name the fields.
namespace record_message {
void Add(BMessage& message, const char* field, const char* serialField, const void* record, uint64 serial);
// The index-th pointer under field, or null; *serial gets the serial beside it, or 0 (no
// record's serial) when the message has none, so a bare pointer is never followed.
void* Find(const BMessage& message, const char* field, const char* serialField, int32 index, uint64* serial);
int32 Count(const BMessage& message, const char* field);
}  // namespace record_message

// Adds the reference under its kind's field; a message may name many of one kind, in order
// (the products announced at start-up all go in one ADD_PRODUCT).
template <typename Record>
void AddRef(BMessage& message, RecordRef<Record> ref)
{
  record_message::Add(message, RecordField<Record>::kName, RecordField<Record>::kSerial, ref.Address(),
                      ref.Serial());
}

// The index-th reference of its kind in the message: a null reference when there is none.
template <typename Record>
RecordRef<Record> FindRef(const BMessage& message, int32 index = 0)
{
  uint64 serial = 0;
  void* record =
    record_message::Find(message, RecordField<Record>::kName, RecordField<Record>::kSerial, index, &serial);
  return RecordRef<Record>(static_cast<Record*>(record), serial);
}

// How many references of its kind the message carries.
template <typename Record>
int32 CountRefs(const BMessage& message)
{
  return record_message::Count(message, RecordField<Record>::kName);
}

// Every reference of its kind in the message, in order.
template <typename Record>
std::vector<RecordRef<Record>> FindRefs(const BMessage& message)
{
  const int32 count = CountRefs<Record>(message);
  std::vector<RecordRef<Record>> refs;
  refs.reserve(size_t(count));
  for (int32 i = 0; i < count; ++i)
    refs.push_back(FindRef<Record>(message, i));
  return refs;
}

// A time (seconds since 1970-01-01 00:00 UTC, "tradetime", "insertdate") travels as an int64,
// so that times after January 2038 pass whole. FindTime takes an int32 too, as older senders
// wrote it, and leaves *seconds as it was (returning false) when the field is neither.
void AddTime(BMessage& message, const char* field, int64 seconds);
bool FindTime(const BMessage& message, const char* field, int64* seconds);
