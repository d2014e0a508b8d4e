// ExportFile: one file of the export, written under a temporary name and renamed into place at the end.

#pragma once

// One file of the export, written under a temporary name and renamed into place at the end.

#include <functional>
#include <string>

// One export file, written under a temporary name beside its final one and renamed into place
// only when every file of the export is complete: a failed export never replaces a good one.
// Rows are built straight into the file's buffer (Out), which goes to the file whenever it has
// grown past a megabyte (Flush). Every write, the sync and the close are checked; the first
// failure is kept as the reason.
class ExportFile {
public:
  // `open` opens the temporary name (an fd, or -1 with errno set); empty: the usual open.
  ExportFile(std::string path, const std::function<int(const char*)>& open);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  std::string& Out() { return fBuffer; }
  // Writes the buffer out once it is large; call after each row.
  void Flush()
  {
    if (fBuffer.size() >= kBufferSize)
      WriteOut();
  }

  // Everything written, synced to the disk and closed; a failure is kept as Error().
  void Finish();
  // Into place under its own name; false (and Error() says why) when not.
  [[nodiscard]] bool Rename();
  int Error() const { return fError; }

private:
  static constexpr size_t kBufferSize = 1 << 20;

  void Fail();
  void WriteOut();

  std::string fPath;
  std::string fTemporary;
  int fFd = -1;
  int fError = 0;
  bool fRenamed = false;
  std::string fBuffer;
};
