// Sales on both sides of 19 January 2038 (where a signed 32-bit time ends), in 2100 and after
// 2106 (where an unsigned one ends): the whole till starts on them, pages back through all of
// them and forward again, one sale per key, each with its own date, holding no more than it
// has paged to.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/TradeApp.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/TestClock.h"
#include "tests/support/Timing.h"
#include "tests/support/WholeTill.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr int64 kLastSigned32 = 2147483647;  // 19.1.2038 03:14:07 UTC
constexpr int64 kIn2100 = 4102444800;        // 1.1.2100 00:00 UTC
constexpr int64 kAfter2106 = 4294967296;     // 7.2.2106 06:28:16 UTC
// 2101: the till's clock, after every sale but the last.
constexpr uint32 kNow = 4133980800;

// The title of a sale, as the sales screen writes it, in the test clock's zone.
std::string TitleOf(int64 seconds)
{
  const time_t time = static_cast<time_t>(seconds);
  struct tm local = {};
  localtime_r(&time, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d %d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
  return text;
}

class TimesAfter2038Test : public ::testing::Test {
protected:
  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{kNow};
};

TEST_F(TimesAfter2038Test, SalesAfter2038LoadAndPageBothWaysWithTheirDates)
{
  // One line per sale, alternating two products, in time order (as the ids go).
  std::vector<int64> dates;
  for (int64 hour = 100; hour > 0; --hour)
    dates.push_back(kLastSigned32 - hour * 3600);
  for (int64 second : {kLastSigned32 - 1, kLastSigned32, kLastSigned32 + 1, kLastSigned32 + 2})
    dates.push_back(second);
  for (int64 day = 0; day < 20; ++day)
    dates.push_back(kLastSigned32 + 3 + day * 86400);
  for (int64 minute = 0; minute < 10; ++minute)
    dates.push_back(kIn2100 + minute * 60);
  dates.push_back(kAfter2106 + 3600);

  WholeTillDirectory dir({{1, "Apfel", "4001", 0.50f, 10}, {2, "Milch", "4002", 1.20f, 3}});
  std::string sql;
  for (size_t i = 0; i < dates.size(); ++i)
    sql += "INSERT INTO trades (productid, prize, date, number) VALUES ('" + std::to_string(1 + i % 2) + "','" +
           (i % 2 ? "1.20" : "0.50") + "','" + std::to_string(dates[i]) + "','1');";
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(), sql));

  WholeTill till(dir.Path(), std::chrono::seconds(static_cast<int>(120 * kTimeScale)), 3);
  auto held = [&] {
    BAutolock lock(till.App().Guard().Lock());
    return till.App().BasketsList().CountItems();
  };
  const int32 heldAtStart = held();
  ASSERT_LE(heldAtStart, 3) << "start-up reads only the end of the history";

  // Back from the newest sale to the oldest: one sale per key, never more held than paged to.
  for (size_t k = 0; k < dates.size(); ++k) {
    const int64 date = dates[dates.size() - 1 - k];
    SCOPED_TRACE("back to " + std::to_string(date));
    till.Press(B_LEFT_ARROW);
    ASSERT_EQ(till.DateText(), TitleOf(date));
    const bool apple = (dates.size() - 1 - k) % 2 == 0;
    ASSERT_EQ(till.SaleRows(), (Rows{{"1", apple ? "Apfel" : "Milch", apple ? "0.50" : "1.20",
                                      apple ? "0.50" : "1.20"}}));
    ASSERT_LE(held(), std::max<int32>(heldAtStart, static_cast<int32>(k) + 1));
  }
  till.Press(B_LEFT_ARROW);  // on the oldest: it stays
  EXPECT_EQ(till.DateText(), TitleOf(dates.front()));
  EXPECT_EQ(held(), static_cast<int32>(dates.size()));

  // And forward again to a new sale.
  for (size_t k = 1; k < dates.size(); ++k) {
    till.Press(B_RIGHT_ARROW);
    ASSERT_EQ(till.DateText(), TitleOf(dates[k]));
  }
  till.Press(B_RIGHT_ARROW);
  EXPECT_TRUE(till.SaleRows().empty()) << "past the newest sale comes a new one";
  EXPECT_EQ(held(), static_cast<int32>(dates.size()));

  // A sale now (2101) comes after the 2100 ones and before the one after 2106 in time, and is
  // stored with the clock's second.
  till.Scan("4002");
  EXPECT_EQ(till.DateText(), TitleOf(kNow));
  till.Press(B_SPACE);
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM trades WHERE date = " + std::to_string(kNow)), "1");
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT max(date) FROM trades"), std::to_string(kAfter2106 + 3600));
}

}  // namespace
