// The screen's words for a failed result.

#include "app/Result.h"

#include "app/GermanReason.h"

BString Result::Shown() const
{
  return GermanReason(fReason.c_str());
}
