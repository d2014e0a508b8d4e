// RecordRef: a record's address together with the serial that proves it is still that record.

#pragma once

#include "kit/support/SupportDefs.h"

// Names a record that the application thread owns and may delete: the address it had and the
// serial the RecordGuard gave it. The window side keeps and passes records only as RecordRefs,
// and the guard turns one back into a record (RecordGuard::Resolve) only while it still holds a
// record at that address with that serial: once a save has deleted a record, another may be
// allocated at its address, and the serial is what tells the two apart.
//
// A RecordRef is a value: copying it reads no record, and it never follows its address itself.
template <typename Record>
class RecordRef {
public:
  // No record.
  RecordRef() = default;
  // A record held by the guard at this moment (just resolved, or read from one that was): its
  // own serial is read, so it must not be dangling.
  explicit RecordRef(Record* record) : fRecord(record), fSerial(record ? record->serial : 0) {}
  // What a message or a kept row says: an address and the serial given beside it.
  RecordRef(Record* record, uint64 serial) : fRecord(record), fSerial(serial) {}

  bool IsNull() const { return fRecord == nullptr; }
  // The address, only to compare with (an answer naming the basket a save was asked for, a row
  // for its line): never to follow, which only the guard's Resolve may allow.
  Record* Address() const { return fRecord; }
  uint64 Serial() const { return fSerial; }

  bool operator==(const RecordRef& other) const = default;

private:
  Record* fRecord = nullptr;
  uint64 fSerial = 0;
};
