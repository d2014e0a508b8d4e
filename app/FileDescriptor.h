// FileDescriptor: an open file's descriptor, closed when it goes, and the syncs built on it.

#pragma once

#include <string>

// Owns one descriptor of an open file (or none, -1) and closes it when it goes, whichever way
// the code that opened it ends. Close() closes it sooner, for a caller that must know whether
// the close lost a write.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : fFd(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fFd; }
  bool IsOpen() const { return fFd >= 0; }
  // Closes it now: false, with errno set, when the close reported an error.
  [[nodiscard]] bool Close();

private:
  int fFd;
};

// Opens the file and syncs it to the disk: false, with errno set, when either failed.
[[nodiscard]] bool SyncFile(const std::string& path);

// Makes the renames within a directory survive a power cut: its entries reach the disk too. A
// failure is let go: the files themselves are renamed and synced already, and a directory that
// cannot be synced has nothing more to say to the user.
void SyncDirectory(const std::string& directory);
