// BNode: a file or directory with named attributes, kept as the file's extended attributes.

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "kit/support/SupportDefs.h"

struct entry_ref;
class BEntry;

// A file or directory with named attributes. On Linux the attributes are extended attributes in
// the "user." namespace: the attribute "databasePath" is user.databasePath. Attributes carry no
// type here; the type given to ReadAttr and WriteAttr is not checked.
class BNode {
public:
  BNode() = default;
  explicit BNode(const char* path);
  explicit BNode(const entry_ref* ref);
  explicit BNode(const BEntry* entry);
  virtual ~BNode();
  BNode(const BNode&) = delete;
  BNode& operator=(const BNode&) = delete;

  // Follows symbolic links. B_ENTRY_NOT_FOUND for a node that does not exist.
  status_t SetTo(const char* path);
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  virtual void Unset();
  status_t InitCheck() const { return fStatus; }

  // Reads at most length bytes of the attribute's value, starting at offset; returns the number
  // of bytes read, or a negative error (B_ENTRY_NOT_FOUND for a missing attribute,
  // B_NOT_SUPPORTED where the file system keeps none).
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length) const;
  // Replaces the attribute's whole value when offset is 0; otherwise writes into it at offset.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
  status_t RemoveAttr(const char* name);

protected:
  // For BFile: takes a descriptor it opened on path.
  status_t Adopt(const char* path, int fd);
  int Descriptor() const { return fFd; }
  // For the subclasses: what InitCheck() reports after a failed SetTo.
  status_t SetStatus(status_t status) { return fStatus = status; }

private:
  ssize_t GetAttr(const std::string& attribute, void* buffer, size_t size) const;
  status_t ReadWholeAttr(const std::string& attribute, std::vector<char>* value) const;

  std::string fPath;
  int fFd = -1;  // owned
  status_t fStatus = B_NO_INIT;
};
