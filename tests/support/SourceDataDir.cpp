// Where the source tree's data/ folder lies.

#include "tests/support/SourceDataDir.h"

#include <filesystem>

std::string SourceDataDir()
{
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data").string();
}
