// Writes the report page: the figures from a read-only connection, the page renamed into place.
#include "app/report/ReportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/FileDescriptor.h"
#include "app/PartialFile.h"
#include "app/report/ReportData.h"
#include "app/report/ReportDatabase.h"

namespace {

std::string Reason(int error)
{
  // An error number of 0 would read as success in a failure message, so it becomes a general
  // input/output error.
  return std::strerror(error != 0 ? error : EIO);
}

std::string DirectoryOf(const std::string& path)
{
  // "out/page.html" gives "out", "/page.html" gives "/", and "page.html" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryNameFor(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  // "out/page.html" becomes "out/.page.html.tmp": staying in the same directory keeps the later
  // rename within one file system.
  return path.substr(0, at) + "." + path.substr(at) + ".tmp";
}

}  // namespace

Result WriteFileInPlace(const std::string& path, const std::string& contents,
                        const std::function<int(const char* path)>& openFile)
{
  PartialFile temporary(TemporaryNameFor(path));
  FileDescriptor fd(openFile ? openFile(temporary.Path().c_str())
                             : ::open(temporary.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.IsOpen())
    return Result::Failed(Reason(errno));
  int error = 0;
  const char* data = contents.data();
  size_t left = contents.size();
  while (error == 0 && left > 0) {
    const ssize_t written = ::write(fd.Get(), data, left);
    // A signal came before any byte was written, so the same piece is tried again.
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so the loop would otherwise end with a stale reason or
      // none.
      error = written == 0 ? ENOSPC : errno;
      break;
    }
    // write may take only part of the data; the next round goes on with the rest.
    data += written;
    left -= static_cast<size_t>(written);
  }
  // The computer is often powered off right after the page is written.
  if (error == 0 && ::fsync(fd.Get()) != 0 && errno != EINVAL)
    error = errno;
  // Close() stands first in the condition so that it runs after a failed write too; the earlier
  // error is then the one reported.
  if (!fd.Close() && error == 0)
    error = errno;
  if (error == 0 && !temporary.PlaceAs(path))
    error = errno;
  if (error != 0)
    return Result::Failed(Reason(error));
  // This comes after the rename, since it is the directory's new entry that has to reach the disk.
  // The result is success whatever comes of it.
  SyncDirectory(DirectoryOf(path));
  return {};
}

ResultOf<ReportData> ReadReport(const ReportRequest& request)
{
  ReportDatabase database(request.database);
  // The constructor has already read from the file, so a damaged database is reported here, before
  // any figures are asked for.
  if (database.Failed())
    return Result::Failed(database.Error());
  return ReadReportData(database, request.first, request.last, request.reorderLevel);
}

Result WriteReportPage(const ReportRequest& request, const ReportData& figures)
{
  return WriteFileInPlace(request.output, RenderReportPage(figures, request.stamp), request.openFile);
}

Result WriteReport(const ReportRequest& request)
{
  const ResultOf<ReportData> figures = ReadReport(request);
  // A failed read returns before the output is touched, so an earlier page stays as it was.
  if (!figures)
    return figures;
  return WriteReportPage(request, figures.Value());
}
