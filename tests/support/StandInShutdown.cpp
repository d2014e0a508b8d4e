// StandInShutdown: a harmless script of the test's in the shutdown program's place while it lives.

#include "tests/support/StandInShutdown.h"

#include <sys/stat.h>

#include "kit/kernel/Shutdown.h"

StandInShutdown::StandInShutdown(const TempDir& directory, const std::string& lines)
    : StandInShutdown(WriteScript(directory, lines))
{
}

StandInShutdown::StandInShutdown(const std::string& path) : fPath(path)
{
  kit::SetShutdownProgramForTesting(fPath);
}

StandInShutdown::~StandInShutdown()
{
  kit::SetShutdownProgramForTesting("/bin/true");
}

std::string StandInShutdown::WriteScript(const TempDir& directory, const std::string& lines)
{
  const std::string path = directory.WriteFile("stand-in.sh", "#!/bin/sh\n" + lines);
  chmod(path.c_str(), 0755);
  return path;
}
