// A till that cannot start: the database cannot be opened, or reading it fails part-way (a
// damaged page). No window of the till appears; the reason goes to standard error and onto the
// whole screen, with the database path, until a key is pressed; the status is 1.

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/Stock.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/app/Messenger.h"
#include "main/Program.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/SameColor.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "ui/StartupErrorWindow.h"
#include "ui/Theme.h"

namespace {

using kit::HeadlessDisplay;

// A database whose trades table spans many pages; one of its leaf pages among the recent sales,
// which start-up reads, is then overwritten, so that reading the products works and reading the
// trades fails part-way.
void DamageTheTrades(const std::string& file)
{
  {
    Stock schema(file.c_str());
  }
  ASSERT_TRUE(ExecSql(file,
                      "INSERT INTO products (id, name, barcode, comment, prize, supplies, valid, insertdate) "
                      "VALUES (1, 'Apfel', '4001', '', 2.5, 10, 1, 0);"
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                      "INSERT INTO trades (productid, prize, date, number) SELECT 1, 2.5, 1134946800 + i, 1 FROM n;"));
  ASSERT_TRUE(DamageLeafPage(file, "trades", 20, true));
}

struct FailureCase {
  const char* name;
  const char* databaseSetting;  // "" for the default
  bool damage;
  const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
  *out << c.name;
}

class StartupFailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{std::chrono::seconds(60), "a start that fails"};
  TillDirectory dir;
};

TEST_P(StartupFailureTest, ShowsTheReasonUntilAKeyAndEndsWithStatusOne)
{
  const FailureCase& param = GetParam();
  if (*param.databaseSetting)
    dir.SetSetting("databasePath", param.databaseSetting);
  if (param.damage)
    DamageTheTrades(dir.DatabaseFile());

  std::atomic<int> status{-1};
  testing::internal::CaptureStderr();
  std::thread program([&] {
    StartupOptions options;
    options.programDirectory = dir.Path();
    status = RunTill(options);
  });

  StartupErrorWindow* screen = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    screen = dynamic_cast<StartupErrorWindow*>(HeadlessDisplay::ActiveWindow());
    return screen != nullptr;
  }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().size(), 1u) << "no window of the till";
  EXPECT_EQ(status.load(), -1) << "it waits for a key";

  const BRect frame = HeadlessDisplay::WindowFrame(screen);
  EXPECT_EQ(frame.Width(), 1023);
  EXPECT_EQ(frame.Height(), 767);
  {
    BMessenger messenger(screen);
    WindowLocker lock(messenger, screen);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_STREQ(screen->TitleText(), "Die Kasse kann nicht starten.");
    EXPECT_EQ(std::string(screen->ReasonText()), std::string("Grund: ") + param.reason);
    const std::string shownPath = screen->PathText();
    EXPECT_TRUE(shownPath.starts_with("Datenbank: /")) << shownPath;
    EXPECT_TRUE(shownPath.ends_with(*param.databaseSetting ? "missing/deeper/ladora.db" : "/ladora.db")) << shownPath;
    EXPECT_STREQ(screen->PromptText(), "Bitte eine Taste drücken.");
  }
  // The texts are drawn: the title in red on the green screen (once the first frame is out).
  auto redPixels = [] {
    int red = 0;
    for (int32 y = 0; y < 768; y += 2)
      for (int32 x = 0; x < 1024; x += 2)
        red += SameColor(HeadlessDisplay::Pixel(x, y), kTradeAbortColor);
    return red;
  };
  EXPECT_TRUE(WaitUntil([&] { return SameColor(HeadlessDisplay::Pixel(5, 5), kViewColor) && redPixels() > 50; }));
  // The first frame shown was already this screen's: its green, nothing of the bare desktop.
  const std::vector<uint32> first = HeadlessDisplay::FirstShownFrame();
  ASSERT_EQ(first.size(), size_t(1024 * 768));
  const uint32 green = (uint32(kViewColor.red) << 16) | (uint32(kViewColor.green) << 8) | kViewColor.blue;
  EXPECT_EQ(first[5 * 1024 + 5], green);
  EXPECT_EQ(std::count(first.begin(), first.end(), 0x336698u), 0) << "no pixel in the desktop's blue";

  HeadlessDisplay::PressKey(B_SPACE);
  program.join();
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status.load(), 1);
  EXPECT_TRUE(error.starts_with("ladora: /")) << error;
  EXPECT_TRUE(error.ends_with(std::string(": ") + param.reason + "\n")) << error;
  EXPECT_NE(error.find(*param.databaseSetting ? "missing/deeper/ladora.db" : "/ladora.db"), std::string::npos);
}

// The display cannot be opened once the data are read: the till ends with status 1 without a
// window, and what it read is freed again (the sanitizer build's leak check fails this test
// otherwise).
TEST(StartupWithoutDisplayTest, EndsWithStatusOneAndFreesTheRecordsItRead)
{
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{std::chrono::seconds(60), "a start without a display"};
  TillDirectory dir;
  {
    Stock schema(dir.DatabaseFile().c_str());
  }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "INSERT INTO products (id, name, barcode, comment, prize, supplies, valid, insertdate) "
                      "VALUES (1, 'Apfel', '4001', '', 2.5, 10, 1, 0), (2, 'Birne', '4002', '', 1.5, 5, 1, 0);"
                      "INSERT INTO trades (productid, prize, date, number) VALUES "
                      "(1, 2.5, 1134946800, 1), (2, 1.5, 1134946800, 2), (1, 2.5, 1134950400, 3);"));
  StartupOptions options;
  options.programDirectory = dir.Path();
  int asked = 0;
  EXPECT_EQ(RunTill(options, [&asked] {
    ++asked;
    return false;
  }), 1);
  EXPECT_GE(asked, 1) << "the display was asked for before the first window";
  EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty()) << "no window of the till";
}

INSTANTIATE_TEST_SUITE_P(
  Causes, StartupFailureTest,
  ::testing::Values(
    FailureCase{"CannotBeOpened", "missing/deeper/ladora.db", false, "SQLite error opening database."},
    FailureCase{"DamagedPartWay", "", true, "SQLite error reading database: database disk image is malformed"}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
