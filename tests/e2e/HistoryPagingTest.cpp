// Whole-till tests of paging the history: every screen as with the whole history read, unreadable sales.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"
#include "tests/support/Timing.h"
#include "tests/support/WholeTill.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowLocker.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

namespace {

using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

// What the sales screen shows after one key: its texts, and the whole screen's pixels (hashed).
struct Shown {
  int32 page = -1;
  std::string date;
  Rows rows;
  std::string sum;
  uint64_t pixels = 0;

  bool operator==(const Shown& other) const = default;
};

uint64_t HashOfScreen()
{
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (uint32 pixel : HeadlessDisplay::Pixels()) {
    hash ^= pixel;
    hash *= 1099511628211ull;
  }
  return hash;
}

void PrintTo(const Shown& shown, std::ostream* out)
{
  *out << "page " << shown.page << ", " << shown.date << ", sum " << shown.sum << ", rows:";
  for (const auto& row : shown.rows) {
    *out << " [";
    for (const auto& text : row)
      *out << text << ";";
    *out << "]";
  }
}

// The whole till on the generated history, driven by keys only. The same key strokes go to a
// till that read all of the history at start-up and to ones that read only its last lines, so
// that each of the latter pages across the edge of what it holds; every screen on the way must
// be the same, pixel for pixel.
class HistoryPagingTest : public ::testing::Test {
protected:
  struct Walk {
    std::vector<Shown> screens;
    std::set<std::string> datesSeen;
  };

  Walk Drive(int32 recentTrades)
  {
    Walk walk;
    WholeTillDirectory dir;
    history_fixture::CopyDatabase(dir.Path(), clock);
    WholeTill till(dir.Path(), std::chrono::seconds(static_cast<int>(90 * kTimeScale)), recentTrades);
    auto key = [&](uint8 byte) {
      till.Press(byte);
      Record(till, walk);
    };
    auto keys = [&](uint8 byte, int times) {
      for (int i = 0; i < times; ++i)
        key(byte);
    };
    const int past = kBaskets + 1;

    keys(B_LEFT_ARROW, past);  // back to the first stored sale, and once more on it
    keys(B_RIGHT_ARROW, 2);    // the third sale emptied: its one line removed, stored
    key(B_BACKSPACE);
    till.Press(B_SPACE);
    keys(B_LEFT_ARROW, 3);
    till.Scan("4005");  // a new sale, abandoned
    Record(till, walk);
    till.Press(B_ESCAPE);
    keys(B_LEFT_ARROW, past);  // from the abandoned sale back to the first again
    till.Scan("4001");         // which is changed
    Record(till, walk);
    keys(B_RIGHT_ARROW, past);  // forward to a new sale
    return walk;
  }

  void Record(WholeTill& till, Walk& walk)
  {
    Shown shown;
    shown.page = till.SellPage();
    shown.date = till.DateText();
    shown.rows = till.SaleRows();
    shown.sum = till.SumText();
    shown.pixels = HashOfScreen();
    walk.datesSeen.insert(shown.date);
    walk.screens.push_back(std::move(shown));
  }

  static constexpr int kBaskets = 13;  // in tests/app/history/Baskets.txt
  kit::HeadlessDisplayScope display{800, 600};
  TestClock clock{history_fixture::kExportTime};
};

TEST_F(HistoryPagingTest, EveryScreenIsTheSameAsWithTheWholeHistoryRead)
{
  const Walk full = Drive(0);
  // The walk does reach every stored sale (and a new one), else the comparison says little.
  EXPECT_GE(full.datesSeen.size(), static_cast<size_t>(kBaskets + 1));
  // Start-up reads the last two stored lines, one sale; every other one is read when paged to.
  const Walk partial = Drive(2);
  ASSERT_EQ(partial.screens.size(), full.screens.size());
  for (size_t i = 0; i < full.screens.size(); ++i)
    EXPECT_EQ(partial.screens[i], full.screens[i]) << "after key " << i;
}

// An old sale that cannot be read (a damaged page just before what start-up read) is not taken
// for the first sale: an alert says why, the screen stays on the sale it showed, and once the
// alert is closed the next arrow tries again.
TEST_F(HistoryPagingTest, AnOldSaleThatCannotBeReadIsSaidSo)
{
  WholeTillDirectory dir({{1, "Apfel", "4001", 2.5f, 10}});
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                      "INSERT INTO trades (productid, prize, date, number) SELECT 1, 2.5, 1134946800 + 60 * i, 1 FROM n;"));
  // Start-up reads the lines of the last page, one sale each; the page before is damaged.
  const int lastPage = std::stoi(QueryValue(
    dir.DatabaseFile(), "SELECT ncell FROM dbstat WHERE name = 'trades' AND pagetype = 'leaf' ORDER BY pageno DESC LIMIT 1"));
  ASSERT_TRUE(DamageLeafPage(dir.DatabaseFile(), "trades", 1, true));
  WholeTill till(dir.Path(), std::chrono::seconds(static_cast<int>(90 * kTimeScale)), lastPage);
  // The start-up backup's check finds the damage first and says so; the till sells on.
  BAlert* damaged = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (damaged = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow())) != nullptr; },
                        std::chrono::seconds(30)));
  {
    BMessenger messenger(damaged);
    WindowLocker lock(messenger, damaged);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_NE(std::string(damaged->TextView()->Text()).find("die Datenbank ist beschädigt"), std::string::npos)
        << damaged->TextView()->Text();
  }
  till.Press(B_SPACE);
  ASSERT_EQ(HeadlessDisplay::ActiveWindow(), static_cast<BWindow*>(till.Window()));

  for (int i = 0; i < lastPage; ++i)
    till.Press(B_LEFT_ARROW);
  const std::string first = till.DateText();
  ASSERT_EQ(till.SaleRows().size(), 1u);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    till.Press(B_LEFT_ARROW);
    auto* alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow());
    ASSERT_NE(alert, nullptr);
    {
      BMessenger messenger(alert);
      WindowLocker lock(messenger, alert);
      ASSERT_TRUE(lock.IsLocked());
      EXPECT_EQ(std::string(alert->TextView()->Text()),
                std::string(kHistoryNotReadString) + "die Datenbankdatei ist beschädigt");
    }
    EXPECT_EQ(till.DateText(), first);
    till.Press(B_SPACE);  // closes the alert
    ASSERT_EQ(HeadlessDisplay::ActiveWindow(), static_cast<BWindow*>(till.Window()));
  }
}

}  // namespace
