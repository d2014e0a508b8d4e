// The whole program stopped by SIGTERM, as systemd stops the kiosk unit: at rest, during the
// statements of a sale being stored, and while the data are still being read. The sale under way
// is stored whole, nothing is exported (a stop is no "Computer ausschalten"), and the status is 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "main/Program.h"
#include "main/TerminationWatch.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Scanner.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WholeTill.h"
#include "ui/MainWindow.h"

namespace {

using kit::HeadlessDisplay;

struct StopCase {
  const char* name;
  // The statement before which the signal is sent (its first characters); null: once the till
  // is at rest on its welcome page.
  const char* signalBefore;
  bool sells;  // a sale of one piece is scanned and stored
  // Whether the statement runs in the application's loop, where the test waits until the stop
  // has been taken before it lets the statement run; while the data are read there is no loop.
  bool inLoop;
  const char* storedTrades;
  const char* supplies;
};

// A case is listed by its name.
void PrintTo(const StopCase& c, std::ostream* os)
{
  *os << c.name;
}

class StopBySignalTest : public ::testing::TestWithParam<StopCase> {
protected:
  // First, before any thread of the test starts, so that every thread leaves the signal to it.
  TerminationWatch termination;
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{std::chrono::seconds(90), "a till stopped by SIGTERM"};
  WholeTillDirectory dir{{StoredProduct{1, "Apfel", "4001", 2.5f, 10}}};
};

TEST_P(StopBySignalTest, FinishesWhatIsUnderWayAndEndsWithStatusZero)
{
  const StopCase& param = GetParam();
  std::atomic<bool> sent{false};
  std::atomic<bool> taken{true};
  // In the loop's cases the hook is armed once the till is at rest: start-up runs statements too.
  std::atomic<bool> armed{!param.inLoop};
  StartupOptions options;
  options.programDirectory = dir.Path();
  if (param.signalBefore) {
    options.statementHooks.before = [&](const char* sql) {
      if (armed && std::string(sql).starts_with(param.signalBefore) && !sent.exchange(true)) {
        kill(getpid(), SIGTERM);
        if (param.inLoop)
          taken = WaitUntil([&] { return termination.Handled() > 0; });
      }
      return 0;
    };
  }

  std::atomic<int> status{-1};
  std::thread program([&] { status = RunTill(options, {}, &termination); });

  if (param.inLoop) {
    ASSERT_TRUE(WaitUntil([] { return dynamic_cast<MainWindow*>(HeadlessDisplay::ActiveWindow()) != nullptr; }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    armed = true;
    if (param.sells) {
      Scanner scanner;
      ASSERT_TRUE(scanner.Scan("4001"));
      ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
      HeadlessDisplay::PressKey(B_SPACE);
    } else {
      kill(getpid(), SIGTERM);
      sent = true;
    }
  }
  program.join();

  EXPECT_TRUE(sent.load()) << "the signal was never sent";
  EXPECT_TRUE(taken.load()) << "the stop was not taken while the statement waited";
  EXPECT_EQ(status.load(), 0);
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT count(*) || ':' || ifnull(sum(number), 0) FROM trades"),
            param.storedTrades);
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT supplies FROM products WHERE id = 1"), param.supplies);
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "PRAGMA integrity_check"), "ok");
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(entry.path().extension(), ".cvs") << "a stop exported " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
  Moments, StopBySignalTest,
  ::testing::Values(StopCase{"AtRest", nullptr, false, true, "0:0", "10"},
                    StopCase{"BeforeTheSaleIsBegun", "BEGIN", true, true, "1:1", "9"},
                    StopCase{"BeforeTheSaleLineIsWritten", "INSERT INTO trades", true, true, "1:1", "9"},
                    StopCase{"BeforeTheSaleIsCommitted", "COMMIT", true, true, "1:1", "9"},
                    StopCase{"WhileTheProductsAreRead", "SELECT", false, false, "0:0", "10"}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
