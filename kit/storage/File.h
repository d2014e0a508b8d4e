// BFile: a regular file's contents, with its open modes.

#pragma once

#include "kit/storage/Node.h"

// Open modes; one of the first three, plus any of the flags.
enum : uint32 {
  B_READ_ONLY = 0x0000,
  B_WRITE_ONLY = 0x0001,
  B_READ_WRITE = 0x0002,
  B_FAIL_IF_EXISTS = 0x0100,
  B_CREATE_FILE = 0x0200,
  B_ERASE_FILE = 0x0400,
  B_OPEN_AT_END = 0x0800,
};

// A regular file's contents (and, through BNode, its attributes).
class BFile : public BNode {
public:
  BFile() = default;
  BFile(const char* path, uint32 openMode);
  BFile(const entry_ref* ref, uint32 openMode);
  BFile(const BEntry* entry, uint32 openMode);

  // B_ENTRY_NOT_FOUND when the file does not exist and B_CREATE_FILE is not given.
  status_t SetTo(const char* path, uint32 openMode);
  status_t SetTo(const entry_ref* ref, uint32 openMode);
  status_t SetTo(const BEntry* entry, uint32 openMode);
  void Unset() override;

  bool IsReadable() const;
  bool IsWritable() const;

  // Bytes read or written, or a negative error.
  ssize_t Read(void* buffer, size_t size);
  ssize_t Write(const void* buffer, size_t size);
  ssize_t ReadAt(off_t position, void* buffer, size_t size);
  ssize_t WriteAt(off_t position, const void* buffer, size_t size);
  off_t Seek(off_t position, uint32 seekMode);
  off_t Position() const;
  status_t GetSize(off_t* size) const;
  status_t SetSize(off_t size);

private:
  uint32 fMode = 0;
};
