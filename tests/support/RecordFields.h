// The record fields of a message as they stand on the wire, for tests that forge or inspect them.

#pragma once

#include "kit/support/SupportDefs.h"

class BMessage;

// A record travels as its pointer under a field and its serial as an int64 under the field's name
// with "_serial" appended. The till itself writes and reads them only through AddRef and FindRef
// (app/RecordMessage.h); these write and read the two fields by hand, so that a test can forge
// what no sender of the till writes (a stale serial, a pointer under another kind's field, a
// pointer without its serial) and check the wire format independently of the till's own code.
void AddRecord(BMessage& message, const char* field, const void* record, uint64 serial);
// The pointer under field (null when there is none) and, in *serial, the serial beside it (0
// when there is none).
void* FindRecord(const BMessage& message, const char* field, uint64* serial);
void* FindRecord(const BMessage& message, const char* field, int32 index, uint64* serial);
// How many pointers the message holds under field.
int32 CountRecords(const BMessage& message, const char* field);
