#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Constants.h"
#include "kit/app/AppDefs.h"
#include "kit/kernel/Shutdown.h"
#include "tests/support/TillHarness.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Puts a harmless program in the shutdown program's place for one test, and /bin/true back after.
class StandInShutdown {
public:
  explicit StandInShutdown(const std::string& path) { kit::SetShutdownProgramForTesting(path); }
  ~StandInShutdown() { kit::SetShutdownProgramForTesting("/bin/true"); }
};

class QuitTest : public ::testing::Test {
public:
  QuitTest()
  {
    // The stand-in waits a little, then writes its argument count, its name and a variable of
    // the environment it got; a till that did not wait for it would be gone before the marker.
    script = scripts.WriteFile("stand-in.sh",
                               "#!/bin/sh\n"
                               "sleep 0.3\n"
                               "printf '%s|%s|%s' \"$#\" \"$0\" \"$LADORA_QUIT_TEST\" > \"$LADORA_QUIT_MARKER\"\n");
    chmod(script.c_str(), 0755);
    marker = scripts.File("marker");
    setenv("LADORA_QUIT_MARKER", marker.c_str(), 1);
    setenv("LADORA_QUIT_TEST", "from-the-till", 1);
  }

  TillDirectory dir;
  TempDir scripts;
  std::string script;
  std::string marker;
};

TEST_F(QuitTest, WithoutShutdownItExportsAndEnds)
{
  StandInShutdown standIn(script);
  testing::internal::CaptureStdout();
  {
    RunningTill till(dir.Path());
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(10s));
  }
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(output.find("shutdown\n"), std::string::npos);
}

TEST_F(QuitTest, WithShutdownItStartsTheProgramAndWaitsForIt)
{
  dir.SetSetting("shutdownOnExit", "1");
  StandInShutdown standIn(script);
  testing::internal::CaptureStdout();
  {
    RunningTill till(dir.Path());
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(10s));
    // The loop ended only after the program had finished.
    ASSERT_TRUE(fs::exists(marker));
  }
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadWholeFile(marker), "0|" + script + "|from-the-till");
  EXPECT_NE(output.find("shutdown\n"), std::string::npos);
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
}

TEST_F(QuitTest, AShutdownProgramThatCannotStartDoesNotStopQuitting)
{
  dir.SetSetting("shutdownOnExit", "1");
  StandInShutdown standIn(scripts.File("no-such-program"));
  testing::internal::CaptureStdout();
  {
    RunningTill till(dir.Path());
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(10s));
  }
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("shutdown\n"), std::string::npos);
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
}

// Closing the main window asks the application to quit directly: no export, no shutdown.
TEST_F(QuitTest, TheQuitRequestAloneNeitherExportsNorShutsDown)
{
  dir.SetSetting("shutdownOnExit", "1");
  StandInShutdown standIn(script);
  {
    RunningTill till(dir.Path());
    till.Post(BMessage(B_QUIT_REQUESTED));
    ASSERT_TRUE(till.WaitForEnd(10s));
  }
  EXPECT_EQ(CountExportFiles(dir.Path()), 0);
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
