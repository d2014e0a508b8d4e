// StandInShutdown: a harmless script of the test's in the shutdown program's place while it lives.

#pragma once

#include <string>

#include "tests/support/TempDir.h"

// Writes a shell script into the directory, makes it executable and puts it in the shutdown
// program's place through the kit's seam; at the end of its life /bin/true is put back, as the
// test main leaves it. The script is whatever the test needs as a mark that it ran.
class StandInShutdown {
public:
  // The script "stand-in.sh" in directory, of these lines after "#!/bin/sh".
  StandInShutdown(const TempDir& directory, const std::string& lines);
  // A program at path (which may not exist) in the shutdown program's place.
  explicit StandInShutdown(const std::string& path);
  ~StandInShutdown();
  StandInShutdown(const StandInShutdown&) = delete;
  StandInShutdown& operator=(const StandInShutdown&) = delete;

  const std::string& Path() const { return fPath; }

  // Writes the script without putting it in place, for a test that does so only in some cases.
  static std::string WriteScript(const TempDir& directory, const std::string& lines);

private:
  std::string fPath;
};
