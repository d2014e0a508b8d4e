// BRow: one line of a column list view, owning a field per column.

#pragma once

#include <memory>
#include <vector>

#include "kit/columnlistview/Field.h"
#include "kit/support/SupportDefs.h"

class BColumnListView;

// One line of a column list view: a field per logical column. The row owns its fields. Screens
// derive from it to keep a pointer to the record a row shows.
class BRow {
public:
  // The list replaces the height with one taken from its font when the row is added.
  explicit BRow(float height = 16);
  virtual ~BRow();
  BRow(const BRow&) = delete;
  BRow& operator=(const BRow&) = delete;

  // Takes ownership of field and deletes the field that held the index before.
  void SetField(BField* field, int32 logicalFieldIndex);
  // Null when the row has no field with this index.
  BField* GetField(int32 logicalFieldIndex) const
  {
    if (logicalFieldIndex < 0 || static_cast<size_t>(logicalFieldIndex) >= fFields.size())
      return nullptr;
    return fFields[static_cast<size_t>(logicalFieldIndex)].get();
  }
  int32 CountFields() const;

  float Height() const { return fHeight; }
  bool IsSelected() const { return fSelected; }
  // The list the row is in, or null.
  BColumnListView* ListView() const { return fList; }

private:
  friend class BColumnListView;

  std::vector<std::unique_ptr<BField>> fFields;
  float fHeight;
  bool fSelected = false;
  BColumnListView* fList = nullptr;
  // Where the row stood when the list last looked; the list checks it before searching.
  mutable int32 fIndexHint = -1;
};
