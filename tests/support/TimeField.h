// Reading a time field of a message in a test.
#pragma once

#include "app/RecordMessage.h"
#include "kit/app/Message.h"

// The time under field (an int64, or an int32 from an older sender), or -1 when there is none.
inline int64 TimeOf(const BMessage& message, const char* field)
{
  int64 seconds = -1;
  FindTime(message, field, &seconds);
  return seconds;
}
