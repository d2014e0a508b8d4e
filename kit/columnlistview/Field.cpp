/*
 * Builds text and integer fields; null text becomes empty, and new text marks the cached cut
 * stale.
 */
#include "kit/columnlistview/Field.h"

BStringField::BStringField(const char* string) : BField(Kind::kString), fString(string ? string : "") {}

void BStringField::SetString(const char* string)
{
  fString.SetTo(string ? string : "");
  fClip.width = -1;
}

BIntegerField::BIntegerField(int32 value) : BField(Kind::kInteger), fValue(value) {}
