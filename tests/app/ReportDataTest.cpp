// Tests of the report's figures against a reckoning of their own over two years of sales.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/report/ReportData.h"
#include "app/report/ReportDatabase.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"

namespace {

// A local date as one number, 20270103, the way the test reckons days without the report's
// calendar.
int DateKey(int year, int month, int day)
{
  // Keys compare in date order, 20261231 < 20270101, so ranges can be tested with plain < and >.
  // Their differences are not day counts, though: these two lie 8870 apart, so stepping from day
  // to day has to go through KeyPlus.
  return year * 10000 + month * 100 + day;
}

int KeyOf(const CalendarDay& day)
{
  return DateKey(day.year, day.month, day.day);
}

struct LocalParts {
  int key;
  int weekday;  // Monday 0
  int hour;
};

LocalParts PartsOf(std::time_t time)
{
  std::tm local{};
  localtime_r(&time, &local);
  // tm_wday counts from Sunday as 0. Adding 6 before the remainder makes Monday (1 + 6) % 7 = 0
  // and Sunday (0 + 6) % 7 = 6, without ever going negative.
  return {DateKey(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), (local.tm_wday + 6) % 7, local.tm_hour};
}

// Lets mktime normalise an out-of-range date in place. For December tm_mon is 12, one past its
// range, and day 0 of that January comes back as 31 December.
int DaysInMonth(int year, int month)
{
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month;  // the next month's day 0: this month's last day
  parts.tm_mday = 0;
  // Noon and an undetermined daylight-saving flag keep an hour's clock shift from moving the
  // result into a neighbouring day.
  parts.tm_hour = 12;
  parts.tm_isdst = -1;
  std::mktime(&parts);
  return parts.tm_mday;
}

// The key `days` days after `key`, counted with mktime at noon.
int KeyPlus(int key, int days)
{
  // Splits the key by digits: 20270103 gives 2027, 1 and 3. A day of 23 or 25 hours moves noon by
  // only an hour, so multiples of 86400 seconds still land on the right date. `days` may be
  // negative.
  std::time_t noon = BerlinTime(key / 10000, key / 100 % 100, key % 100) + static_cast<std::time_t>(days) * 86400;
  return PartsOf(noon).key;
}

int KeyYearBefore(int key)
{
  const int year = key / 10000 - 1;
  const int month = key / 100 % 100;
  // Only 29 February is ever cut back here: 20280229 becomes 20270228. Every other day exists in
  // the year before as well.
  return DateKey(year, month, std::min(key % 100, DaysInMonth(year, month)));
}

// The report's figures, reckoned line by line from the fixture's own list.
class Reckoning {
public:
  explicit Reckoning(const ReportFixture& fixture) : fFixture(fixture)
  {
    // Finds the earliest day with a product line, which YearBefore needs to tell "no data yet"
    // from "nothing sold". Lines with a negative product index are left out here as in all the
    // sums below.
    for (const ReportFixture::Line& line : fixture.Lines())
      if (line.product >= 0)
        fFirstKey = std::min(fFirstKey, PartsOf(line.date).key);
  }

  // Both ends are inclusive. Lines that share the same timestamp count as one sale, so the set
  // holds distinct times while the cents add up over every line.
  Takings Between(int fromKey, int toKey) const
  {
    Takings takings;
    std::set<std::time_t> sales;
    for (const ReportFixture::Line& line : fFixture.Lines()) {
      const int key = PartsOf(line.date).key;
      if (line.product < 0 || key < fromKey || key > toKey)
        continue;
      takings.cents += line.priceCents * line.number;
      sales.insert(line.date);
    }
    takings.sales = static_cast<std::int64_t>(sales.size());
    return takings;
  }

  // The stretch a year before, where the database reaches back to it.
  std::optional<Takings> YearBefore(int fromKey, int toKey) const
  {
    // Compares with the end of the earlier stretch, not its start, so a stretch that is only
    // partly covered still gets a figure. With a first sale on 20241215, December 2025 is compared
    // with 20241201..20241231, but 1 to 10 December 2025 has no value.
    if (fFirstKey > KeyYearBefore(toKey))
      return std::nullopt;
    // Each end is moved on its own, so the lengths can differ by a day: 20280201..20280229 is set
    // against 20270201..20270228.
    return Between(KeyYearBefore(fromKey), KeyYearBefore(toKey));
  }

  // Adds up one weekday and hour over all matching days of the stretch. The hour is the local
  // clock's, so when the clocks go back both passes through the repeated hour fall into the same
  // sum.
  std::int64_t HourCents(int fromKey, int toKey, int weekday, int hour) const
  {
    std::int64_t cents = 0;
    for (const ReportFixture::Line& line : fFixture.Lines()) {
      const LocalParts parts = PartsOf(line.date);
      if (line.product >= 0 && parts.key >= fromKey && parts.key <= toKey && parts.weekday == weekday &&
          parts.hour == hour)
        cents += line.priceCents * line.number;
    }
    return cents;
  }

  // Takings and pieces per product index.
  std::map<int, std::pair<std::int64_t, std::int64_t>> Sold(int fromKey, int toKey) const
  {
    // An entry comes into being only when a line of that product falls in the stretch. Callers
    // rely on this and read a missing key as "did not sell".
    std::map<int, std::pair<std::int64_t, std::int64_t>> sold;
    for (const ReportFixture::Line& line : fFixture.Lines()) {
      const int key = PartsOf(line.date).key;
      if (line.product >= 0 && key >= fromKey && key <= toKey) {
        sold[line.product].first += line.priceCents * line.number;
        sold[line.product].second += line.number;
      }
    }
    return sold;
  }

private:
  // Held by reference, so the fixture must outlive the reckoning.
  const ReportFixture& fFixture;
  // Lies above every real date key, so the first std::min replaces it. Without any product line it
  // stays, and YearBefore then returns no value.
  int fFirstKey = 99999999;
};

void ExpectBar(const PeriodBar& bar, int fromKey, int toKey, const Reckoning& reckoning)
{
  SCOPED_TRACE(std::to_string(fromKey) + ".." + std::to_string(toKey));
  EXPECT_EQ(KeyOf(bar.first), fromKey);
  EXPECT_EQ(KeyOf(bar.last), toKey);
  EXPECT_EQ(bar.cents, reckoning.Between(fromKey, toKey).cents);
  const std::optional<Takings> before = reckoning.YearBefore(fromKey, toKey);
  // Checks first that both sides agree on whether there is a year before, then compares amounts
  // only if both have one. A mismatch thus fails the test instead of dereferencing an empty
  // optional.
  EXPECT_EQ(bar.yearBeforeCents.has_value(), before.has_value());
  if (before && bar.yearBeforeCents) {
    EXPECT_EQ(*bar.yearBeforeCents, before->cents);
  }
}

class ReportDataTest : public ::testing::Test {
protected:
  ReportDataTest() : fixture(dir.File("ladora.db")), reckoning(fixture) {}

  ReportData Read(const char* from, const char* to, int reorderLevel = 5)
  {
    // Each call opens the database anew, so one test can read several periods or reorder levels
    // independently. Both dates must parse, since the results are dereferenced directly.
    ReportDatabase database(dir.File("ladora.db"));
    ReportData data;
    EXPECT_TRUE(
      Succeeded(ReadReportData(database, *CalendarDay::Parse(from), *CalendarDay::Parse(to), reorderLevel), &data));
    return data;
  }

  // The order of these members matters: the fixture is built from a path in the directory, and the
  // reckoning reads the fixture's lines in its constructor.
  TempDir dir;
  ReportFixture fixture;
  Reckoning reckoning;
};

struct Period {
  const char* from;
  const char* to;
};

// The default 31 days up to 3.1.2027 (over the turn of the year and a closed day), a few days
// over the turn of the year, the closed day alone, a month the clocks changed in with its
// busy hours over the autumn change, and a January whose year before is not in the database.
const Period kPeriods[] = {
  {"2026-12-04", "2027-01-03"}, {"2026-12-30", "2027-01-02"}, {"2026-12-25", "2026-12-25"},
  {"2026-10-01", "2026-10-31"}, {"2025-01-01", "2025-01-31"}, {"2026-03-28", "2026-03-30"},
};

TEST_F(ReportDataTest, TakingsAndSalesAgreeWithAReckoningLineByLine)
{
  for (const Period& period : kPeriods) {
    SCOPED_TRACE(std::string(period.from) + " " + period.to);
    const ReportData data = Read(period.from, period.to);
    const int fromKey = KeyOf(*CalendarDay::Parse(period.from));
    const int toKey = KeyOf(*CalendarDay::Parse(period.to));

    EXPECT_EQ(data.period, reckoning.Between(fromKey, toKey));
    EXPECT_EQ(data.lastDay, reckoning.Between(toKey, toKey));
    // This is the day before the period's last day, not the day before the period begins.
    EXPECT_EQ(data.dayBefore, reckoning.Between(KeyPlus(toKey, -1), KeyPlus(toKey, -1)));

    std::vector<int> days;
    for (int key = fromKey; key <= toKey; key = KeyPlus(key, 1))
      days.push_back(key);
    // Fatal on a mismatch, because the loop below indexes data.days by the expected count.
    ASSERT_EQ(data.days.size(), days.size());
    for (size_t i = 0; i < days.size(); ++i)
      ExpectBar(data.days[i], days[i], days[i], reckoning);

    // The month of the last day and the twelve before it, oldest first. For 2027-01-03, months[0]
    // is January 2026 and months[12] is January 2027.
    ASSERT_EQ(data.months.size(), 13u);
    int year = toKey / 10000;
    int month = toKey / 100 % 100;
    for (size_t i = 13; i-- > 0;) {
      // The newest bar stops at the period's last day, so for 2027-01-03 it covers
      // 20270101..20270103 and its year before covers the same three days. The older bars are
      // whole months.
      const int last = i == 12 ? toKey : DateKey(year, month, DaysInMonth(year, month));
      ExpectBar(data.months[i], DateKey(year, month, 1), last, reckoning);
      if (--month == 0) {
        month = 12;
        --year;
      }
    }

    // 55 days back plus the last day itself makes 56 days, eight whole weeks, so every weekday
    // occurs equally often. For 20270103 the window starts on 20261109, whatever the start of the
    // period.
    const int firstHourKey = KeyPlus(toKey, -55);
    EXPECT_EQ(KeyOf(data.firstHourDay), firstHourKey);
    for (int weekday = 0; weekday < 7; ++weekday)
      for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(data.hours[static_cast<size_t>(weekday)][static_cast<size_t>(hour)],
                  reckoning.HourCents(firstHourKey, toKey, weekday, hour))
          << "weekday " << weekday << " hour " << hour;
  }
}

TEST_F(ReportDataTest, TheFixtureHasWhatTheCasesNeed)
{
  // The cases above mean something only if the days they are about hold what they should.
  EXPECT_EQ(reckoning.Between(20261225, 20261225).sales, 0);
  EXPECT_GT(reckoning.Between(20261231, 20261231).sales, 0);
  EXPECT_GT(reckoning.Between(20270101, 20270101).sales, 0);
  // 25 October 2026 is a Sunday, weekday 6, and its hour from 2 to 3 runs twice. Without sales
  // there the hour table would not be tested over the clock change.
  EXPECT_GT(reckoning.HourCents(20261025, 20261025, 6, 2), 0);
  // Month bars for December 2025 take their year before from these sales.
  EXPECT_GT(reckoning.Between(20241201, 20241231).sales, 0);
  EXPECT_GT(reckoning.Between(20241201, 20270103).sales, 200);
}

TEST_F(ReportDataTest, ProductsOfTheLast30Days)
{
  const ReportData data = Read("2026-12-04", "2027-01-03", 5);
  // Thirty days including the last one: 27 in December and 3 in January. The period itself starts
  // a day earlier, so figures taken over the period by mistake can show up.
  const auto sold = reckoning.Sold(20261205, 20270103);
  EXPECT_EQ(KeyOf(data.firstSellerDay), 20261205);

  // Every product that sold, and every one on sale with stock; nothing else.
  std::vector<std::int64_t> expectedIds;
  for (size_t i = 0; i < fixture.Products().size(); ++i) {
    const ReportFixture::Product& product = fixture.Products()[i];
    // A withdrawn product still belongs in the list if it sold within the window; stock alone
    // counts only while it is on sale.
    if (sold.count(static_cast<int>(i)) || (product.onSale && product.stock > 0))
      expectedIds.push_back(product.id);
  }
  std::vector<std::int64_t> ids;
  for (const ProductFigures& product : data.sellers) {
    ids.push_back(product.id);
    const auto index = static_cast<size_t>(
      std::find_if(fixture.Products().begin(), fixture.Products().end(),
                   [&](const ReportFixture::Product& p) { return p.id == product.id; }) -
      fixture.Products().begin());
    auto found = sold.find(static_cast<int>(index));
    EXPECT_EQ(product.cents, found == sold.end() ? 0 : found->second.first) << product.name;
    EXPECT_EQ(product.pieces, found == sold.end() ? 0 : found->second.second) << product.name;
    EXPECT_EQ(product.onSale, fixture.Products()[index].onSale) << product.name;
  }
  // Compares whole vectors, so the sellers must also come in the order of the fixture's products.
  EXPECT_EQ(ids, expectedIds);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), fixture.Products()[6].id), 1) << "Gurke: stock, no sales";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), fixture.Products()[9].id), 0) << "Joghurt: no stock, no sales";

  // The rankings: the most first, the least first among the products on sale; ties by name.
  for (RankBy by : {RankBy::kTakings, RankBy::kPieces}) {
    auto figure = [by](const ProductFigures& p) { return by == RankBy::kTakings ? p.cents : p.pieces; };
    const std::vector<ProductFigures> best = data.Best(by, 3);
    // The limit of 20 is meant to exceed the products on sale, so the size check below expects all
    // of them and no padding.
    const std::vector<ProductFigures> slowest = data.Slowest(by, 20);
    ASSERT_EQ(best.size(), 3u);
    std::int64_t most = 0;
    for (const ProductFigures& p : data.sellers)
      most = std::max(most, figure(p));
    // Measured against the maximum over all sellers, since a list can be sorted within itself and
    // still miss the top product.
    EXPECT_EQ(figure(best[0]), most);
    EXPECT_TRUE(std::is_sorted(best.begin(), best.end(),
                               [&](const auto& a, const auto& b) { return figure(a) > figure(b); }));
    EXPECT_TRUE(std::is_sorted(slowest.begin(), slowest.end(),
                               [&](const auto& a, const auto& b) { return figure(a) < figure(b); }));
    EXPECT_EQ(slowest.front().name, "Gurke");
    EXPECT_TRUE(std::none_of(slowest.begin(), slowest.end(), [](const auto& p) { return !p.onSale; }));
    EXPECT_EQ(slowest.size(), static_cast<size_t>(std::count_if(data.sellers.begin(), data.sellers.end(),
                                                                [](const auto& p) { return p.onSale; })));
  }
}

TEST_F(ReportDataTest, ReorderListAndStockValue)
{
  struct Case {
    int level;
    std::vector<std::string> names;  // lowest stock first, ties by name
  };
  // A higher level only appends names: 0 gives three, 5 adds Brot and Eis, 12 adds Fisch, Gurke
  // and Apfel. At -3 the list is empty.
  const Case cases[] = {
    {5, {"Ingwer", "Chips", "Joghurt", "Brot", "Eis"}},
    {0, {"Ingwer", "Chips", "Joghurt"}},
    {-3, {}},
    {12, {"Ingwer", "Chips", "Joghurt", "Brot", "Eis", "Fisch", "Gurke", "Apfel"}},
  };
  const auto sold = reckoning.Sold(20261205, 20270103);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const ReportData data = Read("2026-12-04", "2027-01-03", c.level);
    std::vector<std::string> names;
    for (const ProductFigures& product : data.reorder) {
      names.push_back(product.name);
      for (size_t i = 0; i < fixture.Products().size(); ++i)
        if (fixture.Products()[i].id == product.id) {
          auto found = sold.find(static_cast<int>(i));
          EXPECT_EQ(product.pieces, found == sold.end() ? 0 : found->second.second) << product.name;
          EXPECT_EQ(product.stock, fixture.Products()[i].stock);
        }
    }
    EXPECT_EQ(names, c.names);
  }

  std::int64_t value = 0;
  std::int64_t pieces = 0;
  std::int64_t onSale = 0;
  for (const ReportFixture::Product& product : fixture.Products())
    if (product.onSale) {
      // Stock below zero counts as none: -2 pieces at 150 cents add 0, not -300. The product is
      // still counted among those on sale.
      value += product.priceCents * std::max<std::int64_t>(product.stock, 0);
      pieces += std::max<std::int64_t>(product.stock, 0);
      ++onSale;
    }
  const ReportData data = Read("2026-12-04", "2027-01-03");
  EXPECT_EQ(data.stockValueCents, value);
  EXPECT_EQ(data.stockPieces, pieces);
  EXPECT_EQ(data.productsOnSale, onSale);
}

TEST_F(ReportDataTest, APeriodBeforeAnySaleHasNothingAndNoYearBefore)
{
  const ReportData data = Read("2020-03-01", "2020-03-31");
  EXPECT_EQ(data.period, Takings{});
  for (const PeriodBar& bar : data.days) {
    EXPECT_EQ(bar.cents, 0);
    // An absent value differs from 0 cents: the bar itself is a plain zero, while the year before
    // is unknown.
    EXPECT_FALSE(bar.yearBeforeCents);
  }
  EXPECT_TRUE(std::all_of(data.sellers.begin(), data.sellers.end(), [](const auto& p) { return p.pieces == 0; }));
}

TEST(TakingsTest, TheAverageSaleIsRoundedToTheCent)
{
  struct Case {
    Takings takings;
    std::int64_t average;
  };
  // Halves round away from zero: 1001 / 2 = 500.5 becomes 501 and -1001 / 2 becomes -501. No sales
  // at all gives 0 rather than a division by zero.
  const Case cases[] = {
    {{0, 0}, 0}, {{1000, 4}, 250}, {{1001, 2}, 501}, {{1000, 3}, 333}, {{2000, 3}, 667}, {{-1001, 2}, -501},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.takings.AverageCents(), c.average) << c.takings.cents << "/" << c.takings.sales;
}

TEST(ReportDatabaseTest, AMissingOrDamagedDatabaseFailsWithSQLitesReason)
{
  TempDir dir;
  struct Case {
    std::string path;
    const char* reason;
  };
  // The three fail at different stages. SQLite takes an empty file for a valid database without
  // tables, so that one fails only when a query names a table.
  const Case cases[] = {
    {dir.File("nowhere.db"), "unable to open database file"},
    {dir.WriteFile("damaged.db", std::string(4096, 'x')), "file is not a database"},
    {dir.WriteFile("empty.db", ""), "no such table: trades"},
  };
  for (const Case& c : cases) {
    ReportDatabase database(c.path);
    const Result read = ReadReportData(database, {2027, 1, 1}, {2027, 1, 3}, 5);
    EXPECT_FALSE(read.IsOk()) << c.path;
    EXPECT_EQ(read.Reason(), c.reason) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere.db"))) << "a report must never create a database";
}

}  // namespace
