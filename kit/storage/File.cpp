// BFile's open modes, reading, writing, seeking and size.

#include "kit/storage/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"

namespace {

// Opens a file with POSIX calls and does its reading, writing, seeking and sizing on the
// descriptor that BNode then owns. The ref and entry forms of SetTo end in the path form, which
// opens the file, refuses a directory and hands the descriptor to Adopt. The I/O methods check
// InitCheck before using the descriptor, so after a failed SetTo they return its error. Failed
// system calls become status codes, with B_FILE_ERROR for an errno that has none of its own.
constexpr uint32 kAccessMask = 0x0003;

int OpenFlags(uint32 mode)
{
  int flags = O_CLOEXEC;
  switch (mode & kAccessMask) {
    case B_WRITE_ONLY:
      flags |= O_WRONLY;
      break;
    case B_READ_WRITE:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  if (mode & B_CREATE_FILE)
    flags |= O_CREAT;
  // O_EXCL is defined only together with O_CREAT, so this flag creates the file even without
  // B_CREATE_FILE: 0x0101 gives O_WRONLY | O_CREAT | O_EXCL.
  if (mode & B_FAIL_IF_EXISTS)
    flags |= O_CREAT | O_EXCL;
  if (mode & B_ERASE_FILE)
    flags |= O_TRUNC;
  // O_APPEND moves to the end before each write, so an earlier Seek does not decide where Write
  // puts its bytes.
  if (mode & B_OPEN_AT_END)
    flags |= O_APPEND;
  return flags;
}

status_t OpenError(int error)
{
  return kit::StatusFromErrno(error, B_FILE_ERROR);
}

ssize_t IoResult(ssize_t result)
{
  // errno must be read before another system call can change it; the argument is the result of the
  // call just made.
  return result < 0 ? OpenError(errno) : result;
}

}  // namespace

BFile::BFile(const char* path, uint32 openMode)
{
  SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
  SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
  SetTo(entry, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
  Unset();
  BPath absolute(path);
  if (absolute.InitCheck() != B_OK)
    return SetStatus(absolute.InitCheck());
  // The process's umask takes bits away from 0666 when a file is created.
  int fd = open(absolute.Path(), OpenFlags(openMode), 0666);
  if (fd < 0)
    return SetStatus(OpenError(errno));
  struct stat info;
  // Opening a directory read-only succeeds, so it has to be caught here. In the writing modes open
  // itself fails with EISDIR, which becomes B_FILE_ERROR.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    return SetStatus(B_BAD_VALUE);
  }
  status_t status = Adopt(absolute.Path(), fd);
  // This must follow Adopt, which calls the virtual Unset and so resets fMode to 0.
  fMode = openMode;
  return status;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
  if (ref == nullptr) {
    Unset();
    return SetStatus(B_BAD_VALUE);
  }
  return SetTo(ref->path.c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    return SetStatus(entry ? entry->InitCheck() : B_BAD_VALUE);
  }
  return SetTo(entry->Path(), openMode);
}

void BFile::Unset()
{
  BNode::Unset();
  fMode = 0;
}

bool BFile::IsReadable() const
{
  // After Unset fMode is 0, the same as B_READ_ONLY, so the mode alone would make a closed file
  // look readable.
  return InitCheck() == B_OK && (fMode & kAccessMask) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
  return InitCheck() == B_OK && (fMode & kAccessMask) != B_READ_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
  if (InitCheck() != B_OK)
    return InitCheck();
  // May be fewer bytes than asked for; 0 means the end of the file.
  return IoResult(read(Descriptor(), buffer, size));
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
  if (InitCheck() != B_OK)
    return InitCheck();
  return IoResult(write(Descriptor(), buffer, size));
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
  if (InitCheck() != B_OK)
    return InitCheck();
  // pread takes its own offset and leaves the one that Read, Write and Position use where it was.
  return IoResult(pread(Descriptor(), buffer, size, position));
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
  if (InitCheck() != B_OK)
    return InitCheck();
  return IoResult(pwrite(Descriptor(), buffer, size, position));
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
  if (InitCheck() != B_OK)
    return InitCheck();
  // The mode goes to lseek unchanged, so callers pass SEEK_SET, SEEK_CUR or SEEK_END.
  off_t result = lseek(Descriptor(), position, static_cast<int>(seekMode));
  return result < 0 ? OpenError(errno) : result;
}

off_t BFile::Position() const
{
  if (InitCheck() != B_OK)
    return InitCheck();
  off_t result = lseek(Descriptor(), 0, SEEK_CUR);
  return result < 0 ? OpenError(errno) : result;
}

status_t BFile::GetSize(off_t* size) const
{
  if (size == nullptr)
    return B_BAD_VALUE;
  if (InitCheck() != B_OK)
    return InitCheck();
  struct stat info;
  if (fstat(Descriptor(), &info) != 0)
    return OpenError(errno);
  *size = info.st_size;
  return B_OK;
}

status_t BFile::SetSize(off_t size)
{
  if (InitCheck() != B_OK)
    return InitCheck();
  // Growing the file fills the new part with zeros; the current position does not move.
  return ftruncate(Descriptor(), size) == 0 ? B_OK : OpenError(errno);
}
