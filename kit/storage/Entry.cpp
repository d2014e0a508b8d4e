// entry_ref's name and BEntry's path, parent, kind and existence, with symbolic links followed.

#include "kit/storage/Entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "kit/storage/Path.h"

namespace {

// Resolves a path once, in SetTo, following links at its end if asked, and stores the result with
// a status. The entry itself may be missing; only its parent has to be a directory. Existence and
// kind are asked of the file system again on each call, so the answers can change while the BEntry
// stays the same.
constexpr int kMaxLinks = 32;

std::string Parent(const std::string& path)
{
  // /a/b gives /a, while /a, / and a name without a slash give /.
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Follows the entry itself while it is a symbolic link; the directories above it stay as given.
status_t FollowLinks(std::string& path)
{
  for (int hops = 0; hops < kMaxLinks; hops++) {
    struct stat info;
    // A path that lstat cannot examine is kept with B_OK, so an entry not yet created, or the
    // missing target of a link, still resolves.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return B_OK;
    // Some links, such as those in /proc, report size 0, hence the fallback of 255. readlink
    // writes no terminator, so the string below is built from the returned length.
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0)
      return B_ENTRY_NOT_FOUND;
    std::string next(target.data(), static_cast<size_t>(length));
    // A relative target counts from the directory holding the link: /a/l pointing to ../b gives
    // /a/../b before normalizing.
    if (next.empty() || next.front() != '/')
      next = Parent(path) + "/" + next;
    path = BPath::Normalize(next);
  }
  return B_ENTRY_NOT_FOUND;  // a loop of links
}

}  // namespace

const char* entry_ref::Name() const
{
  size_t slash = path.rfind('/');
  // Without a slash the whole path is the name; a path ending in a slash gives an empty one.
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

BEntry::BEntry(const char* path, bool traverse)
{
  SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
  SetTo(ref, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
  // Every failure below returns before fPath is set, so a failed BEntry holds no path.
  Unset();
  BPath absolute(path);
  if (absolute.InitCheck() != B_OK)
    return fStatus = absolute.InitCheck();
  std::string resolved = absolute.Path();
  if (traverse) {
    status_t status = FollowLinks(resolved);
    if (status != B_OK)
      return fStatus = status;
  }
  struct stat info;
  if (stat(Parent(resolved).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return fStatus = B_ENTRY_NOT_FOUND;
  fPath = resolved;
  return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
  if (ref == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return SetTo(ref->path.c_str(), traverse);
}

void BEntry::Unset()
{
  fPath.clear();
  fStatus = B_NO_INIT;
}

namespace {

bool EntryStat(const std::string& path, struct stat* info)
{
  // lstat describes the entry itself: a link that was not traversed is neither file nor directory,
  // and it exists even when its target does not.
  return !path.empty() && lstat(path.c_str(), info) == 0;
}

}  // namespace

bool BEntry::Exists() const
{
  struct stat info;
  return fStatus == B_OK && EntryStat(fPath, &info);
}

bool BEntry::IsFile() const
{
  struct stat info;
  return fStatus == B_OK && EntryStat(fPath, &info) && S_ISREG(info.st_mode);
}

bool BEntry::IsDirectory() const
{
  struct stat info;
  return fStatus == B_OK && EntryStat(fPath, &info) && S_ISDIR(info.st_mode);
}

bool BEntry::IsSymLink() const
{
  struct stat info;
  return fStatus == B_OK && EntryStat(fPath, &info) && S_ISLNK(info.st_mode);
}

status_t BEntry::GetPath(BPath* path) const
{
  if (path == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
  if (ref == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  ref->path = fPath;
  return B_OK;
}

status_t BEntry::GetName(char* buffer) const
{
  if (buffer == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  std::string name = fPath.substr(fPath.rfind('/') + 1);
  // The buffer must have room for B_FILE_NAME_LENGTH bytes, since strncpy pads a short name with
  // zeros. It does not terminate a name it cuts, so the last byte is set by hand.
  std::strncpy(buffer, name.c_str(), B_FILE_NAME_LENGTH - 1);
  buffer[B_FILE_NAME_LENGTH - 1] = '\0';
  return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
  if (parent == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  // Parent gives / for / itself, so without this check a loop climbing through the parents would
  // never end.
  if (fPath == "/")
    return B_ENTRY_NOT_FOUND;
  return parent->SetTo(Parent(fPath).c_str());
}
