// BPath: an absolute path, normalised as text.

#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

struct entry_ref;
class BEntry;

// An absolute path, normalised as text: "." components dropped, repeated "/" collapsed, no
// trailing "/". Relative paths are taken against the current directory. Symbolic links and ".."
// are left as they are: nothing here looks at the file system.
class BPath {
public:
  BPath() = default;
  explicit BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
  explicit BPath(const entry_ref* ref);
  explicit BPath(const BEntry* entry);

  status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  // Adds a relative path below this one.
  status_t Append(const char* path, bool normalize = false);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  // Null when not initialised.
  const char* Path() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }
  // The last component; "" for "/", null when not initialised.
  const char* Leaf() const;
  // B_ENTRY_NOT_FOUND for "/".
  status_t GetParent(BPath* parent) const;

  bool operator==(const BPath& other) const { return fStatus == other.fStatus && fPath == other.fPath; }
  bool operator==(const char* path) const;

  // The normalisation on its own, for a path that is already absolute.
  static std::string Normalize(const std::string& path);

private:
  std::string fPath;
  status_t fStatus = B_NO_INIT;
};
