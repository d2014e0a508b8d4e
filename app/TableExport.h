// TableExport: the three export files of the day's end, written from what the database holds.

#pragma once

#include <functional>

#include "app/Result.h"
#include "kit/support/String.h"

class ShopMember;

// Writes the three export files ("Produkte_…", "Verkaeufe_…", "Verkaeufe_Detailiert_…" with the
// date and time of the minute) into the export directory, from what the database holds: the
// till's own file, or the whole shop's when its server has every sale of this till (ShopMember
// decides). Each file is written under a temporary name and all three are renamed into place
// only once all are whole, so a failed export never replaces a good one.
class TableExport {
public:
  // `directory` and `openFile` (the test seam that opens each file under its temporary name; an
  // fd, or -1 with errno set; empty: the usual open) live as long as the export.
  TableExport(const BString& directory, const std::function<int(const char* path)>& openFile, ShopMember& shop);
  TableExport(const TableExport&) = delete;
  TableExport& operator=(const TableExport&) = delete;

  // Ok once all three are in place; failed with the reason when any could not be written, and
  // then none has been replaced. `progress` hears now and then how far the sale lines are, 0 to 1.
  Result Write(const std::function<void(double done)>& progress = {});

private:
  const BString& fDirectory;
  const std::function<int(const char* path)>& fOpenFile;
  ShopMember& fShop;
};
