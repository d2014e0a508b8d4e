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

std::optional<ExportSource> ExportSource::ReadWholeShop(const std::string& server, std::string snapshotFile,
                                                        std::string* reason)
{
  unlink(snapshotFile.c_str());  // one left by a till that stopped while reading
  PgConnection connection(server);
  std::string why;
  if (connection.Ok() && WriteShopSnapshot(connection, snapshotFile, &why))
    return WholeShop(std::move(snapshotFile));
  unlink(snapshotFile.c_str());
  if (reason)
    *reason = connection.Ok() ? why : connection.Error();
  return std::nullopt;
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
