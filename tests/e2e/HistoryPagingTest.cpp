#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/Constants.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WholeTill.h"

namespace {

using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

// What the sales screen shows after one key: its texts, and the whole screen's pixels.
struct Shown {
  int32 page = -1;
  std::string date;
  Rows rows;
  std::string sum;
  std::vector<uint32> pixels;

  bool operator==(const Shown& other) const = default;
};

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
    WholeTill till(dir.Path(), std::chrono::seconds(90), recentTrades);
    auto key = [&](uint8 byte) {
      till.Press(byte);
      Record(till, walk);
    };
    auto keys = [&](uint8 byte, int times) {
      for (int i = 0; i < times; ++i)
        key(byte);
    };
    const int past = kBaskets + 2;

    keys(B_LEFT_ARROW, past);  // back to the first stored sale, and once more on it
    keys(B_RIGHT_ARROW, past);  // forward again to a new sale
    till.Scan("4005");  // a new sale, abandoned
    Record(till, walk);
    till.Press(B_ESCAPE);
    keys(B_LEFT_ARROW, 3);
    keys(B_LEFT_ARROW, past);  // to the first sale again, and change it
    till.Scan("4001");
    Record(till, walk);
    till.Press(B_SPACE);
    keys(B_LEFT_ARROW, past);
    keys(B_RIGHT_ARROW, 4);  // empty the fourth sale: all its lines removed, stored
    keys(B_BACKSPACE, 4);
    till.Press(B_SPACE);
    keys(B_LEFT_ARROW, past);
    keys(B_RIGHT_ARROW, past);
    return walk;
  }

  void Record(WholeTill& till, Walk& walk)
  {
    Shown shown;
    shown.page = till.SellPage();
    shown.date = till.DateText();
    shown.rows = till.SaleRows();
    shown.sum = till.SumText();
    shown.pixels = HeadlessDisplay::Pixels();
    walk.datesSeen.insert(shown.date);
    walk.screens.push_back(std::move(shown));
  }

  static constexpr int kBaskets = 13;  // in tests/app/history/Baskets.txt
  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{history_fixture::kExportTime};
};

TEST_F(HistoryPagingTest, EveryScreenIsTheSameAsWithTheWholeHistoryRead)
{
  const Walk full = Drive(0);
  // The walk does reach every stored sale (and a new one), else the comparison says little.
  EXPECT_GE(full.datesSeen.size(), static_cast<size_t>(kBaskets + 1));
  for (int32 recent : {2, 5}) {
    SCOPED_TRACE("recent lines " + std::to_string(recent));
    const Walk partial = Drive(recent);
    ASSERT_EQ(partial.screens.size(), full.screens.size());
    for (size_t i = 0; i < full.screens.size(); ++i)
      EXPECT_EQ(partial.screens[i], full.screens[i]) << "after key " << i;
  }
}

}  // namespace
