// What the export reads: the till's own file or a snapshot of the whole shop.

#include "app/shop/ExportSource.h"

#include <unistd.h>

ExportSource ExportSource::WholeShop(std::string snapshotFile)
{
  ExportSource source(std::move(snapshotFile), "");
  source.fSnapshot = true;
  return source;
}

ExportSource::ExportSource(ExportSource&& other) noexcept
  : fFile(std::move(other.fFile)), fTillName(std::move(other.fTillName)), fSnapshot(other.fSnapshot)
{
  other.fSnapshot = false;
}

ExportSource::~ExportSource()
{
  if (fSnapshot)
    unlink(fFile.c_str());
}
