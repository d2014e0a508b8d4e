// Tests of the day's end progress: nothing for a short one, the backup's and the export's lines after.

#include "app/DayEndProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Messenger.h"
#include "tests/support/RecordingLooper.h"

namespace {

using namespace std::chrono_literals;

// Progress aimed at a looper that logs what it gets, on a clock the test moves.
class DayEndProgressTest : public ::testing::Test {
protected:
  DayEndProgressTest()
  {
    looper = new RecordingLooper(log);
    looper->Run();
  }
  ~DayEndProgressTest() override
  {
    looper->Lock();
    looper->Quit();
  }

  std::unique_ptr<DayEndProgress> Progress()
  {
    return std::make_unique<DayEndProgress>(BMessenger(looper), [this] { return now.load(); });
  }

  // What the window was told, as "text percent" or "done"; waits for `count` messages.
  std::vector<std::string> Shown(size_t count)
  {
    log->WaitForCount(count, 10s);
    std::vector<std::string> shown;
    for (const BMessage& message : log->Messages()) {
      EXPECT_EQ(message.what, DAY_END_PROGRESS);
      if (message.GetBool("done", false))
        shown.push_back("done");
      else
        shown.push_back(std::string(message.GetString("text", "?")) + " " +
                        std::to_string(message.GetInt32("percent", -1)));
    }
    return shown;
  }

  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingLooper* looper = nullptr;
  std::atomic<bigtime_t> now{1000000};
};

TEST_F(DayEndProgressTest, AShortDayEndShowsNothing)
{
  auto progress = Progress();
  progress->Report(DayEndProgress::Step::kBackup, 0.5);
  progress->Report(DayEndProgress::Step::kBackup, 1.0);
  now += DayEndProgress::kQuiet - 1;
  progress->Report(DayEndProgress::Step::kExport, 0.9);
  progress->Done();
  // Anything sent before is handled before this answer.
  BMessage sync(kBarrierCode);
  BMessage reply;
  BMessenger(looper).SendMessage(&sync, &reply);
  EXPECT_EQ(log->Count(), 0u);
}

// Past half a second: the backup's line while it runs, then the export's, each percentage once,
// and at the end the line goes.
TEST_F(DayEndProgressTest, ALongOneShowsTheBackupThenTheExport)
{
  {
    auto progress = Progress();
    progress->Report(DayEndProgress::Step::kBackup, 0.1);
    progress->Report(DayEndProgress::Step::kExport, 0.2);
    now += DayEndProgress::kQuiet;
    progress->Report(DayEndProgress::Step::kBackup, 0.301);
    progress->Report(DayEndProgress::Step::kBackup, 0.305);
    progress->Report(DayEndProgress::Step::kExport, 0.25);
    progress->Report(DayEndProgress::Step::kBackup, 1.0);
    progress->Report(DayEndProgress::Step::kExport, 0.456);
    progress->Report(DayEndProgress::Step::kExport, 1.0);
  }
  const std::vector<std::string> expected = {"Sicherung … 30", "Tabellen werden geschrieben … 25",
                                             "Tabellen werden geschrieben … 45", "Tabellen werden geschrieben … 100",
                                             "done"};
  EXPECT_EQ(Shown(expected.size()), expected);
}

}  // namespace
