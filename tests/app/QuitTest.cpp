// Tests of quitting: the export, the shutdown program through the test seam, and failed exports.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/MessageCodes.h"
#include "kit/app/AppDefs.h"
#include "kit/kernel/Shutdown.h"
#include "tests/support/StandInShutdown.h"
#include "tests/support/TillHarness.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class QuitTest : public ::testing::Test {
public:
  QuitTest()
  {
    // The stand-in waits a little, then writes its argument count, its name and a variable of
    // the environment it got; a till that did not wait for it would be gone before the marker.
    script = StandInShutdown::WriteScript(scripts,
                                          "sleep 0.3\n"
                                          "printf '%s|%s|%s' \"$#\" \"$0\" \"$LADORA_QUIT_TEST\" > \"$LADORA_QUIT_MARKER\"\n");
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

// An export that cannot be written (here: into a full disk) stops the quit: the window is told
// where and why, the computer is not powered off and the till runs on. Once mended, quitting
// again exports and ends.
TEST_F(QuitTest, AFailedExportNeitherShutsDownNorEnds)
{
  StandInShutdown standIn(script);
  dir.SetSetting("shutdownOnExit", "1");
  auto full = std::make_shared<std::atomic<bool>>(true);
  StartupOptions options;
  options.programDirectory = dir.Path();
  options.openExportFile = [full](const char* path) {
    if (full->load())
      return open("/dev/full", O_WRONLY | O_CLOEXEC);
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  };
  testing::internal::CaptureStdout();
  {
    RunningTill till(std::move(options));
    const size_t before = till.SentMessagesButProgress().size();
    till.Post(BMessage(QUIT));
    till.Sync();
    EXPECT_FALSE(till.Ended());
    std::vector<BMessage> sent = till.SentMessagesButProgress();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().what, EXPORT_FAILED);
    EXPECT_STREQ(sent.back().GetString("directory", ""), till.App().ExportPath().String());
    EXPECT_STREQ(sent.back().GetString("error", ""), "No space left on device");
    EXPECT_FALSE(fs::exists(marker));
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      EXPECT_EQ(entry.path().string().find(".cvs"), std::string::npos) << entry.path();

    full->store(false);
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(10s));
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
  EXPECT_TRUE(fs::exists(marker));
}

// An export that fails again when "Computer ausschalten" is chosen a second time (the stick
// stays out) no longer holds the day's end up: the user was told, and the till powers off and
// ends. The backup is taken both times all the same.
TEST_F(QuitTest, AnExportThatFailsAgainNoLongerStopsTheSecondQuit)
{
  StandInShutdown standIn(script);
  dir.SetSetting("shutdownOnExit", "1");
  StartupOptions options;
  options.programDirectory = dir.Path();
  options.openExportFile = [](const char*) { return open("/dev/full", O_WRONLY | O_CLOEXEC); };
  testing::internal::CaptureStdout();
  {
    RunningTill till(std::move(options));
    till.Post(BMessage(QUIT));
    till.Sync();
    EXPECT_FALSE(till.Ended());
    EXPECT_FALSE(fs::exists(marker));
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(10s));
    // The second failure is posted to the window before the till ends; the window may read it after.
    const std::vector<BMessage> failed = till.Window().log->WaitForCode(EXPORT_FAILED, 2, 20s);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_STREQ(failed.back().GetString("error", ""), "No space left on device");
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountExportFiles(dir.Path()), 0);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(fs::is_empty(dir.File("backup")));
}

}  // namespace
