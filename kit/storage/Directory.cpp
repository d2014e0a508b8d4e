// BDirectory, and creating directories with their missing parents.

#include "kit/storage/Directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/Errors.h"

// Keeps a directory's path beside the node state of BNode and looks up relative names against it.
// CreateDirectory makes a single directory and passes on the error of mkdir, while
// create_directory works down the path and makes the missing parents too.
BDirectory::BDirectory(const char* path)
{
  SetTo(path);
}

status_t BDirectory::SetTo(const char* path)
{
  // Cleared first, so a failed SetTo does not leave the former directory's path behind.
  fDirPath.clear();
  status_t status = BNode::SetTo(path);
  if (status != B_OK)
    return status;
  BPath absolute(path);
  struct stat info;
  if (stat(absolute.Path(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    Unset();
    return SetStatus(B_NOT_A_DIRECTORY);
  }
  fDirPath = absolute.Path();
  return B_OK;
}

bool BDirectory::Contains(const char* path) const
{
  if (InitCheck() != B_OK || path == nullptr || *path == '\0')
    return false;
  BPath full(*path == '/' ? path : (fDirPath + "/" + path).c_str());
  struct stat info;
  // lstat does not follow a link in the last component, so a dangling link counts as contained.
  return full.InitCheck() == B_OK && lstat(full.Path(), &info) == 0;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
  if (entry == nullptr)
    return B_BAD_VALUE;
  if (InitCheck() != B_OK)
    return InitCheck();
  return entry->SetTo(fDirPath.c_str());
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
  if (path == nullptr || *path == '\0')
    return B_BAD_VALUE;
  BPath absolute(path);
  if (absolute.InitCheck() != B_OK)
    return absolute.InitCheck();
  if (mkdir(absolute.Path(), 0777) != 0)
    return kit::StatusFromErrno(errno);
  if (dir)
    return dir->SetTo(absolute.Path());
  return B_OK;
}

status_t create_directory(const char* path, mode_t mode)
{
  BPath absolute(path);
  if (absolute.InitCheck() != B_OK)
    return absolute.InitCheck();
  std::string full = absolute.Path();
  // Cuts the path before each slash and at its end: /a/b gives /a, then /a/b. Starting at 1 steps
  // over the leading slash, which would give an empty prefix.
  for (size_t at = 1; at <= full.size(); at++) {
    if (at != full.size() && full[at] != '/')
      continue;
    std::string prefix = full.substr(0, at);
    // EEXIST passes even when a plain file has the name; the next mkdir or the final stat then
    // fails.
    if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
      return errno == EACCES ? B_PERMISSION_DENIED : B_ERROR;
  }
  struct stat info;
  return stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
