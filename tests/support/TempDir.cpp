// Making and removing a test's temporary directory, its files and their attributes.

#include "tests/support/TempDir.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// Ties a uniquely named directory to the life of an object: the constructor creates it or throws,
// the helpers work on paths below it, and the destructor deletes the whole tree.
TempDir::TempDir()
{
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ladora-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable buffer with a terminating zero.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory");
  // Resolves symbolic links, so the stored path is the real one.
  fPath = std::filesystem::canonical(buffer.data()).string();
}

TempDir::~TempDir()
{
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(fPath, ignored);
}

std::string TempDir::MakeDir(const std::string& relative) const
{
  std::string path = File(relative);
  std::filesystem::create_directories(path);
  return path;
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& contents) const
{
  std::string path = File(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  // The stream is closed on return, so the contents are flushed before the caller uses the path.
  return path;
}

bool TempDir::SetAttribute(const std::string& relative, const std::string& name, const std::string& value) const
{
  std::string attribute = "user." + name;
  return setxattr(File(relative).c_str(), attribute.c_str(), value.data(), value.size(), 0) == 0;
}

std::string ReadWholeFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}
