// PartialFile: a file written under a temporary name, removed when it goes unless it was put in place.

#pragma once

#include <string>

// A file being written under its temporary name, removed again when this goes unless it was
// renamed into place: a write that fails or is cut off at any step leaves nothing behind. Any
// file left under the name (by a write cut off earlier) is removed first.
class PartialFile {
public:
  explicit PartialFile(std::string path);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const std::string& Path() const { return fPath; }
  // Renames the file to `target`, where it then stays; false, with errno set, when it could not.
  [[nodiscard]] bool PlaceAs(const std::string& target);

private:
  std::string fPath;
  bool fPlaced = false;
};
