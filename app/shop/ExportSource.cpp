// What the export reads: the till's own file or a snapshot of the whole shop.

#include "app/shop/ExportSource.h"

#include <unistd.h>

#include "app/shop/PgConnection.h"
#include "app/shop/ShopSnapshot.h"

ExportSource ExportSource::WholeShop(std::string snapshotFile)
{
  ExportSource source(std::move(snapshotFile), "");
  source.fSnapshot = true;
  return source;
}

ResultOf<ExportSource> ExportSource::ReadWholeShop(const std::string& server, std::string snapshotFile)
{
  unlink(snapshotFile.c_str());  // one left by a till that stopped while reading
  PgConnection connection(server);
  if (!connection.Ok())
    return Result::Failed(connection.Error());
  const Result written = WriteShopSnapshot(connection, snapshotFile);
  if (written)
    return WholeShop(std::move(snapshotFile));
  unlink(snapshotFile.c_str());
  // A connection lost on the way says so itself.
  return connection.Ok() ? written : Result::Failed(connection.Error());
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
