// BNode's attributes as extended attributes in the "user." namespace.

#include "kit/storage/Node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"

namespace {

// Reads, writes and removes named attributes through the extended attribute calls, on the open
// descriptor if there is one and by path otherwise. SetTo only checks that the path exists and
// keeps it; a descriptor comes in through Adopt alone. ReadAttr tries the caller's buffer first
// and falls back on ReadWholeAttr, which WriteAttr also uses when it changes part of a value. The
// attribute calls return fStatus unless it is B_OK.
std::string AttributeName(const char* name)
{
  return std::string("user.") + name;
}

status_t AttributeError(int error)
{
  return kit::StatusFromErrno(error);
}

}  // namespace

BNode::BNode(const char* path)
{
  SetTo(path);
}

BNode::BNode(const entry_ref* ref)
{
  SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
  SetTo(entry);
}

// The derived part is already gone here, so the descriptor is closed directly instead of through
// the virtual Unset.
BNode::~BNode()
{
  if (fFd >= 0)
    close(fFd);
}

status_t BNode::SetTo(const char* path)
{
  Unset();
  BPath absolute(path);
  if (absolute.InitCheck() != B_OK)
    return fStatus = absolute.InitCheck();
  struct stat info;
  if (stat(absolute.Path(), &info) != 0)
    return fStatus = errno == EACCES ? B_PERMISSION_DENIED : B_ENTRY_NOT_FOUND;
  // No descriptor is opened, so later attribute calls look the path up afresh and reach whatever
  // is there by then.
  fPath = absolute.Path();
  return fStatus = B_OK;
}

status_t BNode::SetTo(const entry_ref* ref)
{
  if (ref == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return SetTo(ref->path.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    return fStatus = entry ? entry->InitCheck() : B_BAD_VALUE;
  }
  return SetTo(entry->Path());
}

void BNode::Unset()
{
  if (fFd >= 0)
    close(fFd);
  // With -1 in place, a second Unset or the destructor does not close the same descriptor again.
  fFd = -1;
  fPath.clear();
  fStatus = B_NO_INIT;
}

// Takes ownership of fd. Unset has to come first, as it would close the new descriptor and clear
// the new path; path must therefore not point into fPath.
status_t BNode::Adopt(const char* path, int fd)
{
  Unset();
  fPath = path;
  fFd = fd;
  return fStatus = B_OK;
}

ssize_t BNode::GetAttr(const std::string& attribute, void* buffer, size_t size) const
{
  // A size of 0 makes these calls return the length of the value without copying it, which
  // ReadWholeAttr relies on.
  return fFd >= 0 ? fgetxattr(fFd, attribute.c_str(), buffer, size)
                  : getxattr(fPath.c_str(), attribute.c_str(), buffer, size);
}

// Asks for the length, then reads that many bytes. Another process may change the value between
// the two calls, so the read repeats while the value has outgrown the buffer.
status_t BNode::ReadWholeAttr(const std::string& attribute, std::vector<char>* value) const
{
  for (;;) {
    ssize_t size = GetAttr(attribute, nullptr, 0);
    if (size < 0)
      return AttributeError(errno);
    value->resize(static_cast<size_t>(size));
    ssize_t read = GetAttr(attribute, value->data(), value->size());
    if (read >= 0) {
      // The value may have shrunk since its length was taken.
      value->resize(static_cast<size_t>(read));
      return B_OK;
    }
    if (errno != ERANGE)  // ERANGE: it grew in between; try again
      return AttributeError(errno);
  }
}

ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer, size_t length) const
{
  if (fStatus != B_OK)
    return fStatus;
  if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
    return B_BAD_VALUE;
  std::string attribute = AttributeName(name);
  // A length of 0 must not come this way: GetAttr would return the size of the value, not 0 bytes
  // read.
  if (offset == 0 && length > 0) {
    ssize_t read = GetAttr(attribute, buffer, length);
    if (read >= 0)
      return read;
    if (errno != ERANGE)
      return AttributeError(errno);
  }
  // The value is longer than the buffer (getxattr then fails with ERANGE rather than cutting
  // it), or an offset was asked for: read it whole, then copy the part wanted.
  std::vector<char> whole;
  status_t status = ReadWholeAttr(attribute, &whole);
  if (status != B_OK)
    return status;
  // Besides answering a read past the end, this keeps the subtraction below from wrapping. For a
  // 10-byte value, offset 8 and length 5 give a count of min(5, 2) = 2.
  if (static_cast<size_t>(offset) >= whole.size())
    return 0;
  size_t count = std::min(length, whole.size() - static_cast<size_t>(offset));
  if (count > 0)
    std::memcpy(buffer, whole.data() + offset, count);
  return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code /*type*/, off_t offset, const void* buffer, size_t length)
{
  if (fStatus != B_OK)
    return fStatus;
  if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
    return B_BAD_VALUE;
  std::string attribute = AttributeName(name);
  std::vector<char> value;
  if (offset > 0 && ReadWholeAttr(attribute, &value) != B_OK)
    value.clear();
  // Extended attributes are set whole, so the new value is built here first. With 10 bytes stored,
  // offset 8 and length 5 give 13 bytes; offset 2 and length 3 keep all 10. Offset 12 leaves zeros
  // in bytes 10 and 11. At offset 0 the size is just length.
  value.resize(std::max(offset > 0 ? value.size() : 0, static_cast<size_t>(offset) + length));
  if (length > 0)
    std::memcpy(value.data() + offset, buffer, length);
  // Flags of 0 create the attribute or replace it, whichever applies.
  int result = fFd >= 0 ? fsetxattr(fFd, attribute.c_str(), value.data(), value.size(), 0)
                        : setxattr(fPath.c_str(), attribute.c_str(), value.data(), value.size(), 0);
  if (result != 0)
    return AttributeError(errno);
  return static_cast<ssize_t>(length);
}

status_t BNode::RemoveAttr(const char* name)
{
  if (fStatus != B_OK)
    return fStatus;
  if (name == nullptr)
    return B_BAD_VALUE;
  std::string attribute = AttributeName(name);
  int result = fFd >= 0 ? fremovexattr(fFd, attribute.c_str()) : removexattr(fPath.c_str(), attribute.c_str());
  // Removing an attribute that is not there gives ENODATA, and so B_ENTRY_NOT_FOUND.
  return result == 0 ? B_OK : AttributeError(errno);
}
