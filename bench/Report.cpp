// The owner's report against the plain SQL aggregates over the same sale lines.
//
//   bench_Report [counts]     counts: sale lines, comma-separated; default 0,1000000
//   bench_Report 0,1000000,10000000
//
// For each count, fills a database of 10,000 products and that many sale lines (baskets of
// three, seven seconds apart: 10,000,000 lines span about nine months, so every line lies in
// the report's 26 months and each chart and the 30 days of sellers are as full as they get),
// then times, in the same run, the least SQL that reads what the report reads on one
// connection (one aggregate over the report's whole stretch for the takings, one for the
// number of sales of its 31 days, the 30 days of sellers grouped by product, the products) and the whole
// report: figures, page, file in place. Median of three runs each. Exits with 1 when the report
// takes 2 s or more, or more than 1.5 times the plain aggregates (compared only where those take
// 0.1 s or more; below that the ratio is noise).

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "app/report/CalendarDay.h"
#include "app/report/ReportFile.h"
#include "bench/BenchDatabase.h"

namespace {

constexpr double kLimitSeconds = 2.0;
constexpr double kLimitRatio = 1.5;

std::time_t LastSale(const std::string& path)
{
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT coalesce(max(date), 1600000000) FROM trades", -1, &statement, nullptr);
  std::time_t last = 1600000000;
  if (sqlite3_step(statement) == SQLITE_ROW)
    last = static_cast<std::time_t>(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return last;
}

// The plain aggregates: each statement stepped to its end, on one read-only connection.
double PlainAggregates(const std::string& path, const CalendarDay& last, long long* checksum)
{
  const std::time_t end = last.Plus(1).Start();
  // The report's oldest stretch: the month a year before the first of its 13 months.
  const std::time_t start = last.FirstOfMonthPlus(-12).YearBefore().Start();
  const std::time_t sellers = last.Plus(-29).Start();
  const std::time_t period = last.Plus(1 - kDefaultReportDays).Start();
  const std::string range = " FROM trades WHERE date >= " + std::to_string(start) + " AND date < " + std::to_string(end);
  const std::string statements[] = {
    "SELECT sum(CAST(round(prize * 100) AS INTEGER) * number)" + range,
    "SELECT count(*) FROM (SELECT DISTINCT date FROM trades WHERE date >= " + std::to_string(period) +
      " AND date < " + std::to_string(end) + ")",
    "SELECT productid, sum(CAST(round(prize * 100) AS INTEGER) * number), sum(number) FROM trades WHERE date >= " +
      std::to_string(sellers) + " AND date < " + std::to_string(end) + " GROUP BY productid",
    "SELECT id, name, barcode, valid != 0, supplies, CAST(round(prize * 100) AS INTEGER) FROM products",
  };
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const auto began = std::chrono::steady_clock::now();
  for (const std::string& sql : statements) {
    sqlite3_stmt* statement = nullptr;
    bench::CheckSQLite(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db, "prepare");
    while (sqlite3_step(statement) == SQLITE_ROW)
      *checksum += sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  const double seconds = bench::SecondsSince(began);
  sqlite3_close(db);
  return seconds;
}

double WholeReport(const std::string& path, const std::string& output, const CalendarDay& last)
{
  ReportRequest request;
  request.database = path;
  request.output = output;
  request.first = last.Plus(1 - kDefaultReportDays);
  request.last = last;
  request.stamp = PageStamp{last.Start(), true, {}};
  const auto began = std::chrono::steady_clock::now();
  if (const Result written = WriteReport(request); !written) {
    std::fprintf(stderr, "the report failed: %s\n", written.Reason().c_str());
    std::exit(2);
  }
  return bench::SecondsSince(began);
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
  const std::vector<int> counts = bench::ReadTradeCounts(argc, argv, 1, {0, 1000000});
  std::printf("%u cores; the report reads with up to 4 connections, the plain aggregates with one\n",
              std::thread::hardware_concurrency());
  bool missed = false;
  for (const int count : counts) {
    bench::ScratchDir dir;
    const std::string db = dir.File("ladora.db");
    bench::FillSize size;
    size.trades = count;
    const double filled = bench::FillDatabaseApart(db, size);
    const CalendarDay last = CalendarDay::Of(LastSale(db));

    std::vector<double> plain;
    std::vector<double> report;
    long long checksum = 0;
    for (int run = 0; run < 3; ++run) {
      plain.push_back(PlainAggregates(db, last, &checksum));
      report.push_back(WholeReport(db, dir.File("Bericht.html"), last));
    }
    const double plainSeconds = Median(plain);
    const double reportSeconds = Median(report);
    const bool compared = plainSeconds >= 0.1;
    const double ratio = plainSeconds > 0 ? reportSeconds / plainSeconds : 0;
    const bool ok = reportSeconds < kLimitSeconds && (!compared || ratio <= kLimitRatio);
    missed = missed || !ok;
    std::printf("%9d lines (filled in %.1f s): report %.3f s (limit %.1f s), plain aggregates %.3f s, ratio %.2f "
                "(limit %.1f%s)%s\n",
                count, filled, reportSeconds, kLimitSeconds, plainSeconds, ratio, kLimitRatio,
                compared ? "" : ", not compared", ok ? "" : "  MISSED");
    if (checksum == 42)
      std::fprintf(stderr, "unlikely\n");
  }
  return missed ? 1 : 0;
}
