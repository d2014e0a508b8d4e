// BDirectory: a directory, and creating directories with their missing parents.

#pragma once

#include "kit/storage/Node.h"

class BEntry;

// A directory.
class BDirectory : public BNode {
public:
  BDirectory() = default;
  explicit BDirectory(const char* path);

  // B_NOT_A_DIRECTORY when path names something else.
  status_t SetTo(const char* path);
  bool Contains(const char* path) const;  // relative to this directory, or absolute
  status_t GetEntry(BEntry* entry) const;

  // Creates one directory (its parent must exist); a relative path is taken against the current
  // directory. B_FILE_EXISTS when something of that name exists already. dir, when given, is set
  // to the new directory. Static, so it serves both as BDirectory::CreateDirectory(...) and
  // called on an object.
  static status_t CreateDirectory(const char* path, BDirectory* dir);

private:
  std::string fDirPath;
};

// Creates every missing directory of path, like mkdir -p.
status_t create_directory(const char* path, mode_t mode);
