// entry_ref and BEntry: a file system entry named by its path, which need not exist.

#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

class BPath;

// Names a file system entry by its path. Two refs are equal when their paths are.
struct entry_ref {
  entry_ref() = default;
  explicit entry_ref(const char* path) : path(path ? path : "") {}

  // The last component of the path, "" for none.
  const char* Name() const;
  bool operator==(const entry_ref& other) const { return path == other.path; }
  bool operator!=(const entry_ref& other) const { return path != other.path; }

  std::string path;
};

// An entry in the file system, which need not exist: its directory must. With traverse, a
// symbolic link is followed to what it points at.
class BEntry {
public:
  BEntry() = default;
  explicit BEntry(const char* path, bool traverse = false);
  explicit BEntry(const entry_ref* ref, bool traverse = false);

  status_t SetTo(const char* path, bool traverse = false);
  status_t SetTo(const entry_ref* ref, bool traverse = false);
  void Unset();
  // B_NO_INIT before SetTo; B_ENTRY_NOT_FOUND when the entry's directory does not exist.
  status_t InitCheck() const { return fStatus; }

  bool Exists() const;
  bool IsFile() const;
  bool IsDirectory() const;
  bool IsSymLink() const;

  status_t GetPath(BPath* path) const;
  status_t GetRef(entry_ref* ref) const;
  status_t GetName(char* buffer) const;  // buffer of at least B_FILE_NAME_LENGTH bytes
  status_t GetParent(BEntry* parent) const;
  const char* Path() const { return fPath.c_str(); }

private:
  std::string fPath;  // absolute, normalised
  status_t fStatus = B_NO_INIT;
};

constexpr size_t B_FILE_NAME_LENGTH = 256;
constexpr size_t B_PATH_NAME_LENGTH = 1024;
