// Tests that diagnostic lines interleave in order with other output and are flushed at once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "kit/support/Debug.h"
#include "tests/support/TempDir.h"

namespace {

// Sends stdout into a file for the life of the object.
class CapturedStdout {
public:
  explicit CapturedStdout(const std::string& path)
  {
    std::fflush(stdout);
    fSaved = dup(STDOUT_FILENO);
    FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), STDOUT_FILENO);
    std::fclose(file);
  }
  ~CapturedStdout()
  {
    std::fflush(stdout);
    dup2(fSaved, STDOUT_FILENO);
    close(fSaved);
  }

private:
  int fSaved;
};

// The SQL trace and other diagnostics use printf and std::cout; _debugPrintf lines must come out
// between them in the order they were written, and be on their way at once.
TEST(DebugTest, LinesInterleaveInOrderAndAreFlushedAtOnce)
{
  TempDir dir;
  std::string path = dir.File("out.txt");
  std::string afterDebug;
  {
    CapturedStdout capture(path);
    std::printf("query string %s\n", "SELECT 1");
    _debugPrintf("char %i \n", 49);
    std::cout << "   result: " << 0 << "\n";
    std::thread([] { _debugPrintf("barcode readed: %s\n", "4006381333931"); }).join();
    afterDebug = ReadWholeFile(path);
  }
  EXPECT_EQ(ReadWholeFile(path), "query string SELECT 1\nchar 49 \n   result: 0\nbarcode readed: 4006381333931\n");
  EXPECT_EQ(afterDebug, ReadWholeFile(path)) << "the last _debugPrintf line did not flush";
}

}  // namespace
