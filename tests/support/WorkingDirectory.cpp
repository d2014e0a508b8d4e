// Changing the working directory for a scope and going back.

#include "tests/support/WorkingDirectory.h"

WorkingDirectory::WorkingDirectory() : fBefore(std::filesystem::current_path()) {}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& path) : WorkingDirectory()
{
  std::filesystem::current_path(path);
}

WorkingDirectory::~WorkingDirectory()
{
  std::error_code ignored;
  std::filesystem::current_path(fBefore, ignored);
}
