// BPath's normalising of paths, appending, and its leaf and parent.

#include "kit/storage/Path.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "kit/storage/Entry.h"

namespace {

// Builds absolute paths from text. SetTo joins path and leaf, puts the current directory before a
// relative result and passes it through Normalize; Append and the ref and entry forms end there
// too. While fStatus is B_OK, fPath starts with "/" and ends with one only when it is the root,
// which Leaf and GetParent depend on.
std::string CurrentDirectory()
{
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small, so it doubles from 256; any other failure falls back
    // on the root.
    if (errno != ERANGE)
      return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

std::string BPath::Normalize(const std::string& path)
{
  std::string result;
  size_t at = 0;
  // Splits at each "/" and keeps the parts that are neither empty nor ".": "/a//./b/" becomes
  // "/a/b". The last part ends at path.size(), which puts at one past it and stops the loop.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos)
      end = path.size();
    std::string_view part(path.data() + at, end - at);
    if (!part.empty() && part != ".") {
      if (!result.empty() || path.front() == '/')
        result += '/';
      result.append(part);
    }
    at = end + 1;
  }
  // No part was kept, as for "/" or "./.".
  if (result.empty())
    return path.empty() || path.front() != '/' ? "." : "/";
  return result;
}

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
  SetTo(path, leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
  SetTo(ref);
}

BPath::BPath(const BEntry* entry)
{
  SetTo(entry);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool /*normalize*/)
{
  fPath.clear();
  if (path == nullptr || *path == '\0' || (leaf && *leaf == '/'))
    return fStatus = B_BAD_VALUE;
  std::string full = path;
  if (leaf && *leaf) {
    full += '/';
    full += leaf;
  }
  if (full.front() != '/')
    full = CurrentDirectory() + "/" + full;
  fPath = Normalize(full);
  return fStatus = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
  if (ref == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return SetTo(ref->path.c_str());
}

status_t BPath::SetTo(const BEntry* entry)
{
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    return fStatus = entry ? entry->InitCheck() : B_BAD_VALUE;
  }
  return SetTo(entry->Path());
}

status_t BPath::Append(const char* path, bool normalize)
{
  if (fStatus != B_OK)
    return fStatus;
  if (path == nullptr || *path == '\0')
    return B_OK;
  if (*path == '/')
    return B_BAD_VALUE;
  // SetTo clears fPath before it reads its argument, so it needs a copy.
  std::string base = fPath;
  return SetTo(base.c_str(), path, normalize);
}

void BPath::Unset()
{
  fPath.clear();
  fStatus = B_NO_INIT;
}

const char* BPath::Leaf() const
{
  if (fStatus != B_OK)
    return nullptr;
  // For "/" this points at the terminating zero. The pointer is into fPath and lasts only until
  // the path changes.
  return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
  if (parent == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  if (fPath == "/")
    return B_ENTRY_NOT_FOUND;
  size_t slash = fPath.rfind('/');
  // For "/home" the slash is at 0 and substr would be empty, which SetTo refuses. For "/a/b" it is
  // at 2, giving "/a".
  std::string above = slash == 0 ? "/" : fPath.substr(0, slash);
  return parent->SetTo(above.c_str());
}

bool BPath::operator==(const char* path) const
{
  // The argument is not normalised: "/a/" does not equal a BPath holding "/a".
  return fStatus == B_OK && path && fPath == path;
}
