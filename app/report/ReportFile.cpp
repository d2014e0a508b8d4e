// Writes the report page: the figures from a read-only connection, the page renamed into place.
#include "app/report/ReportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/FileDescriptor.h"
#include "app/report/ReportData.h"
#include "app/report/ReportDatabase.h"

namespace {

std::string Reason(int error)
{
  return std::strerror(error != 0 ? error : EIO);
}

std::string DirectoryOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryNameFor(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at) + ".tmp";
}

}  // namespace

bool WriteFileInPlace(const std::string& path, const std::string& contents,
                      const std::function<int(const char* path)>& openFile, std::string* reason)
{
  const std::string temporary = TemporaryNameFor(path);
  const int fd = openFile ? openFile(temporary.c_str())
                          : ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *reason = Reason(errno);
    return false;
  }
  int error = 0;
  const char* data = contents.data();
  size_t left = contents.size();
  while (error == 0 && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      error = written == 0 ? ENOSPC : errno;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  // The computer is often powered off right after the page is written.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
    error = errno;
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    *reason = Reason(error);
    return false;
  }
  SyncDirectory(DirectoryOf(path));
  return true;
}

ReportOutcome WriteReport(const ReportRequest& request, std::string* reason)
{
  ReportDatabase database(request.database);
  ReportData data;
  if (database.Failed() ||
      !ReadReportData(database, request.first, request.last, request.reorderLevel, &data, reason)) {
    *reason = database.Error();
    return ReportOutcome::kDatabaseUnreadable;
  }
  if (!WriteFileInPlace(request.output, RenderReportPage(data, request.stamp), request.openFile, reason))
    return ReportOutcome::kNotWritten;
  return ReportOutcome::kWritten;
}
