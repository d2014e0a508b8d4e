// WorkingDirectory: the process's working directory changed for a scope.

#pragma once

#include <filesystem>

// Changes the process's working directory for a scope and goes back to the one before when it
// goes. The screens load their pictures and sounds relative to it, as the till does from its own
// directory.
class WorkingDirectory {
public:
  // Only remembers the present one, for a test whose code under test changes it.
  WorkingDirectory();
  explicit WorkingDirectory(const std::filesystem::path& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
  std::filesystem::path fBefore;
};
