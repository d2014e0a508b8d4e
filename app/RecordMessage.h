// Records and times in messages: a record as its pointer with its serial, a time in 64 bits.
#pragma once

#include <vector>

#include "kit/support/SupportDefs.h"

class BMessage;

// A record travels in a message as its pointer under a field ("basket", "tradeinfo", "product")
// and, beside it, its serial (see RecordGuard) as an int64 under the same name with "_serial"
// appended ("basket_serial"). The receiver vets the pair, never the pointer alone.

// Adds record under field and serial under field + "_serial".
void AddRecord(BMessage& message, const char* field, const void* record, uint64 serial);

// Adds many records under one field in order, naming the serial field once instead of once per
// record (the start-up announcement names every product).
class RecordAdder {
public:
  RecordAdder(BMessage& message, const char* field);
  void Add(const void* record, uint64 serial);

private:
  BMessage& fMessage;
  const char* fField;
  char fSerialField[64];
};

// The pointer under field, or null when the message has none; *serial gets the serial beside
// it, or 0 when the message has none, which no record has: a bare pointer is never followed.
void* FindRecord(const BMessage& message, const char* field, uint64* serial);
// The same for the index-th record under field: a message may name many (the products
// announced at start-up all go in one ADD_PRODUCT).
void* FindRecord(const BMessage& message, const char* field, int32 index, uint64* serial);
// How many records the message names under field.
int32 CountRecords(const BMessage& message, const char* field);

// Every record under field with its serial, in order (a pointer without its serial gets 0).
struct NamedRecord {
  void* record;
  uint64 serial;
};
std::vector<NamedRecord> FindRecords(const BMessage& message, const char* field);

// A time (seconds since 1970-01-01 00:00 UTC, "tradetime", "insertdate") travels as an int64,
// so that times after January 2038 pass whole. FindTime takes an int32 too, as older senders
// wrote it, and leaves *seconds as it was (returning false) when the field is neither.
void AddTime(BMessage& message, const char* field, int64 seconds);
bool FindTime(const BMessage& message, const char* field, int64* seconds);
