// BRow's fields, and leaving its list when it is deleted.

#include "kit/columnlistview/Row.h"

#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"

BRow::BRow(float height) : fHeight(height) {}

// A row deleted while still in a list leaves it first, so the list never holds a dangling row.
BRow::~BRow()
{
  if (fList)
    fList->RemoveRow(this);
}

void BRow::SetField(BField* field, int32 logicalFieldIndex)
{
  if (logicalFieldIndex < 0) {
    delete field;
    return;
  }
  if (static_cast<size_t>(logicalFieldIndex) >= fFields.size())
    fFields.resize(logicalFieldIndex + 1);
  fFields[logicalFieldIndex].reset(field);
}

int32 BRow::CountFields() const
{
  int32 count = 0;
  for (const auto& field : fFields)
    count += field ? 1 : 0;
  return count;
}
