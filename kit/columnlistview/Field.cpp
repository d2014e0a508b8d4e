// The string and integer fields of a column list view's rows.

#include "kit/columnlistview/Field.h"

BStringField::BStringField(const char* string) : BField(Kind::kString), fString(string ? string : "") {}

void BStringField::SetString(const char* string)
{
  if (!string)
    string = "";
  if (fString == string)
    return;
  fString.SetTo(string);
  fClip.width = -1;
  MarkChanged();
}

BIntegerField::BIntegerField(int32 value) : BField(Kind::kInteger), fValue(value) {}
