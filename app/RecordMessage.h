#pragma once

#include "kit/support/SupportDefs.h"

class BMessage;

// A record travels in a message as its pointer under a field ("basket", "tradeinfo", "product")
// and, beside it, its serial (see RecordGuard) as an int64 under the same name with "_serial"
// appended ("basket_serial"). The receiver vets the pair, never the pointer alone.

// Adds record under field and serial under field + "_serial".
void AddRecord(BMessage& message, const char* field, const void* record, uint64 serial);

// The pointer under field, or null when the message has none; *serial gets the serial beside
// it. A message that has the pointer but no serial names the record by its address alone, as
// messages built before records had serials do: *serial is then RecordGuard::kAddressOnly.
void* FindRecord(const BMessage& message, const char* field, uint64* serial);
