// Start-up of the application object on a store with years of sales, against a plain scan of
// the same tables.
//
//   bench_Startup [products [trades [linesPerBasket]]]
//
// Fills a temporary database (10,000 products, 1,000,000 trades in baskets of 5 lines, so about
// 200,000 baskets), then measures, each in a forked child so that time and peak memory are its
// own:
//   plain    - prepared "SELECT * FROM ..." of both tables stepped with sqlite3_step, every
//              column read as text
//   store    - Stock::GetProducts + Stock::GetTrades, the records only
//   start-up - the TradeApp constructor: configuration, store, window, products announced,
//              trades regrouped into baskets
// Exits with 1 when start-up takes 3 s or more, or three times the plain scan or more.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"

namespace {

using bench::Measurement;

Measurement TillStartup(const std::string& programDir)
{
  Measurement m;
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<TradeApp> app = bench::StartTill(programDir);
  m.seconds = bench::SecondsSince(start);
  m.count = app->BasketsList().CountItems();
  return m;
}

}  // namespace

int main(int argc, char** argv)
{
  const bench::FillSize size = bench::ReadFillSize(argc, argv, {.linesPerBasket = 5});

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  std::string database = dir.File("ladora.db");
  const double fillSeconds = bench::FillDatabaseApart(database, size);
  std::printf("database: %d products, %d trades, %d lines per basket (filled in %.2f s)\n", size.products,
              size.trades, size.linesPerBasket, fillSeconds);

  Measurement plain = bench::InChild([&] { return bench::PlainScan(database, bench::ScanColumns::kAsText); });
  Measurement store = bench::InChild([&] { return bench::LoadStore(database); });
  Measurement startup = bench::InChild([&] { return TillStartup(dir.Path()); });

  std::printf("plain scan   %7.3f s  peak %7ld KiB  %lld rows\n", plain.seconds, plain.peakKiB, plain.count);
  std::printf("store load   %7.3f s  peak %7ld KiB  %lld records\n", store.seconds, store.peakKiB, store.count);
  std::printf("start-up     %7.3f s  peak %7ld KiB  %lld baskets\n", startup.seconds, startup.peakKiB, startup.count);
  double ratio = startup.seconds / plain.seconds;
  std::printf("start-up / plain scan = %.2f (target < 3), start-up %.3f s (target < 3 s)\n", ratio, startup.seconds);
  return ratio < 3.0 && startup.seconds < 3.0 ? 0 : 1;
}
