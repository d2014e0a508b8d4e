// TempDir: a fresh directory for one test, removed with its contents, and reading whole files.

#pragma once

#include <string>

// A fresh directory under $TMPDIR (or /tmp) for one test, removed with everything in it when
// the object goes. Each one has its own unique name, so tests in parallel processes never meet.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's absolute path, without a trailing "/".
  const std::string& Path() const { return fPath; }
  // Path() + "/" + relative.
  std::string File(const std::string& relative) const { return fPath + "/" + relative; }

  // Creates a directory below this one (and the ones above it); returns its path.
  std::string MakeDir(const std::string& relative) const;
  // Writes a whole file below this one; returns its path.
  std::string WriteFile(const std::string& relative, const std::string& contents) const;
  // Sets a user extended attribute (the platform's file attribute) on a file below this one.
  bool SetAttribute(const std::string& relative, const std::string& name, const std::string& value) const;

private:
  std::string fPath;
};

// The whole contents of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
