// One file of the export, written under a temporary name and renamed into place at the end.

#include "app/ExportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string TemporaryName(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at) + ".tmp";
}

}  // namespace

ExportFile::ExportFile(std::string path, const std::function<int(const char*)>& open)
  : fPath(std::move(path)), fTemporary(TemporaryName(fPath))
{
  fFd = open ? open(fTemporary.c_str()) : ::open(fTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fFd < 0)
    Fail();
  fBuffer.reserve(kBufferSize + (64 << 10));
}

ExportFile::~ExportFile()
{
  if (fFd >= 0)
    ::close(fFd);
  if (!fRenamed)
    ::unlink(fTemporary.c_str());
}

void ExportFile::Finish()
{
  WriteOut();
  // The computer is often powered off right after the export: the data must be on the disk.
  if (fError == 0 && ::fsync(fFd) != 0 && errno != EINVAL)
    Fail();
  if (fFd >= 0 && ::close(fFd) != 0 && fError == 0)
    Fail();
  fFd = -1;
}

bool ExportFile::Rename()
{
  if (::rename(fTemporary.c_str(), fPath.c_str()) != 0) {
    Fail();
    return false;
  }
  fRenamed = true;
  return true;
}

void ExportFile::Fail()
{
  if (fError == 0)
    fError = errno != 0 ? errno : EIO;
}

void ExportFile::WriteOut()
{
  const char* data = fBuffer.data();
  size_t left = fBuffer.size();
  while (fError == 0 && left > 0) {
    const ssize_t written = ::write(fFd, data, left);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      if (written == 0)
        errno = ENOSPC;
      Fail();
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  fBuffer.clear();
}
