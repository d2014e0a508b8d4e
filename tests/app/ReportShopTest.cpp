// The report of a shop of several tills: the whole shop's figures and each till's, read from the
// shop server's snapshot, against a reckoning of the test's own.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/report/CalendarDay.h"
#include "app/report/GermanNumbers.h"
#include "app/report/ReportData.h"
#include "app/report/ReportDatabase.h"
#include "app/report/ReportPage.h"
#include "app/shop/ExportSource.h"
#include "app/shop/PgConnection.h"
#include "app/shop/ShopServer.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"

namespace {

// One sale line: which till, on which day relative to the report's last day, at which second
// of that day, how many at which price.
struct SoldLine {
  int till;  // 0 or 1
  int day;   // 0 the last day, -1 the day before, ...
  int second;
  int number;
  std::int64_t prizeCents;
};

const std::vector<SoldLine> kLines = {
  {0, 0, 36000, 2, 150},   // both tills in the same second: two sales
  {1, 0, 36000, 4, 150},
  {0, 0, 39600, 1, 225},
  {1, -1, 32400, 1, 225},
  {0, -5, 50000, 3, 150},
  {0, -5, 50000, 1, 225},  // the same sale as the line before
  {1, -20, 70000, 2, 225},
  {1, -40, 40000, 1, 150},  // before the period
};

const CalendarDay kLast{2027, 1, 3};
const std::vector<std::string> kTillNames = {"Kasse 1", "Kasse 2"};

ShopChange ProductChange(int64 id, int64 stock)
{
  ShopChange change;
  change.id = id;
  change.kind = ShopChange::Kind::kProduct;
  change.barcode = "5001";
  change.name = "Tee";
  change.prize = 1.5;
  change.insertdate = 1700000000;
  change.difference = stock;
  return change;
}

// The figures of a stretch of days by the test's own count: a sale is a second at a till.
Takings Reckoned(int till, int fromDay, int toDay)
{
  Takings takings;
  std::map<std::pair<int, int>, bool> sales;
  for (const SoldLine& line : kLines) {
    if ((till >= 0 && line.till != till) || line.day < fromDay || line.day > toDay)
      continue;
    takings.cents += line.prizeCents * line.number;
    sales[{line.till, line.day * 100000 + line.second}] = true;
  }
  takings.sales = static_cast<std::int64_t>(sales.size());
  return takings;
}

class ReportShopTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!server.Ok())
      GTEST_SKIP() << "no PostgreSQL server of our own: " << server.Why();
  }

  // Both tills' sales sent to the server as the tills send them.
  void SellOnBothTills(PgConnection& connection)
  {
    ShopServer a(connection, "till-a");
    ShopServer b(connection, "till-b");
    ASSERT_TRUE(a.Prepare(kTillNames[0]) && b.Prepare(kTillNames[1])) << connection.Error();
    ASSERT_TRUE(a.Apply({ProductChange(1, 100)})) << connection.Error();
    std::vector<std::vector<ShopChange>> batches(2);
    int64 id = 2;
    for (const SoldLine& line : kLines) {
      ShopChange change;
      change.id = id;
      change.tradeId = id++;
      change.barcode = "5001";
      change.prize = static_cast<double>(line.prizeCents) / 100.0;
      change.date = kLast.Plus(line.day).Start() + line.second;
      change.number = line.number;
      change.difference = -line.number;
      batches[static_cast<size_t>(line.till)].push_back(change);
    }
    ASSERT_TRUE(a.Apply(batches[0])) << connection.Error();
    ASSERT_TRUE(b.Apply(batches[1])) << connection.Error();
  }

  // The report's figures over the last 30 days, read from a snapshot of the whole shop.
  void ReadShopReport(ReportData* data)
  {
    const ResultOf<ExportSource> shop = ExportSource::ReadWholeShop(server.ConnectionString(), dir.File("shop.db"));
    ASSERT_TRUE(Succeeded(shop));
    ReportDatabase database(shop.Value().File());
    ASSERT_TRUE(Succeeded(ReadReportData(database, kLast.Plus(-30), kLast, 5), data));
  }

  PostgresServer server;
  TempDir dir;
};

TEST_F(ReportShopTest, TheWholeShopAndEachTillAgreeWithAReckoning)
{
  PgConnection connection(server.ConnectionString());
  SellOnBothTills(connection);
  if (HasFatalFailure())
    return;

  ReportData data;
  ReadShopReport(&data);
  if (HasFatalFailure())
    return;

  EXPECT_EQ(data.lastDay, Reckoned(-1, 0, 0));
  EXPECT_EQ(data.dayBefore, Reckoned(-1, -1, -1));
  EXPECT_EQ(data.period, Reckoned(-1, -30, 0));
  EXPECT_EQ(data.period.sales, 6) << "the same second at two tills is two sales";

  ASSERT_EQ(data.tills.size(), 2u);
  Takings sum;
  for (int till = 0; till < 2; ++till) {
    const TillFigures& figures = data.tills[static_cast<size_t>(till)];
    EXPECT_EQ(figures.name, kTillNames[static_cast<size_t>(till)]);
    EXPECT_EQ(figures.lastDay, Reckoned(till, 0, 0)) << figures.name;
    EXPECT_EQ(figures.dayBefore, Reckoned(till, -1, -1)) << figures.name;
    EXPECT_EQ(figures.period, Reckoned(till, -30, 0)) << figures.name;
    sum += figures.period;
  }
  EXPECT_EQ(sum, data.period);

  const std::string page = RenderReportPage(data, PageStamp{kLast.Start() + 70000, true, {}});
  const size_t table = page.find("<h2>Kassen</h2>");
  ASSERT_NE(table, std::string::npos);
  for (int till = 0; till < 2; ++till) {
    const std::string row = "<tr><td class=\"name\">" + kTillNames[static_cast<size_t>(till)] + "</td><td class=\"n\">" +
                            GermanEuro(Reckoned(till, 0, 0).cents) + "</td>";
    EXPECT_NE(page.find(row, table), std::string::npos) << row;
    EXPECT_NE(page.find(GermanEuro(Reckoned(till, -30, 0).cents), table), std::string::npos);
  }
}

TEST_F(ReportShopTest, AShopWithOneTillSellingHasNoTillTable)
{
  PgConnection connection(server.ConnectionString());
  ShopServer a(connection, "till-a");
  ASSERT_TRUE(a.Prepare(kTillNames[0]) && ShopServer(connection, "till-b").Prepare(kTillNames[1]));
  ShopChange line;
  line.id = 2;
  line.tradeId = 1;
  line.barcode = "5001";
  line.prize = 1.5;
  line.date = kLast.Start() + 100;
  line.number = 1;
  line.difference = -1;
  ASSERT_TRUE(a.Apply({ProductChange(1, 10), line})) << connection.Error();

  ReportData data;
  ReadShopReport(&data);
  if (HasFatalFailure())
    return;
  EXPECT_EQ(data.lastDay, (Takings{150, 1}));
  EXPECT_TRUE(data.tills.empty());
  EXPECT_EQ(RenderReportPage(data, PageStamp{kLast.Start() + 200, true, {}}).find("<h2>Kassen</h2>"), std::string::npos);

  // A server gone: nothing is claimed, and the file is not left behind.
  ASSERT_TRUE(server.StopImmediately());
  const Result read = ExportSource::ReadWholeShop(server.ConnectionString(), dir.File("gone.db"));
  EXPECT_FALSE(read.IsOk());
  EXPECT_FALSE(read.Reason().empty());
}

}  // namespace
