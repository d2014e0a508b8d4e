// An open file's descriptor that closes itself, and syncing a file or a directory by its path.

#include "app/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
  if (fFd >= 0)
    ::close(fFd);
}

bool FileDescriptor::Close()
{
  const int fd = fFd;
  fFd = -1;
  return fd < 0 || ::close(fd) == 0;
}

bool SyncFile(const std::string& path)
{
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file.IsOpen() && ::fsync(file.Get()) == 0;
}

void SyncDirectory(const std::string& directory)
{
  const FileDescriptor entries(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (entries.IsOpen())
    ::fsync(entries.Get());  // a failure is let go, see the header
}
