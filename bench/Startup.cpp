// Start-up of the application object on a store with years of sales, against a plain scan of
// the same tables.
//
//   bench_Startup [products [trades [linesPerBasket]]]
//
// Fills a temporary database (10,000 products, 1,000,000 trades in baskets of 5 lines, so about
// 200,000 baskets), then measures, each in a forked child so that time and peak memory are its
// own:
//   plain    - prepared "SELECT * FROM ..." of both tables stepped with sqlite3_step
//   store    - Stock::GetProducts + Stock::GetTrades, the records only
//   start-up - the TradeApp constructor: configuration, store, window, products announced,
//              trades regrouped into baskets
// Exits with 1 when start-up takes 3 s or more, or three times the plain scan or more.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/Stock.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"

namespace {

struct Measurement {
  double seconds = 0;
  long peakKiB = 0;
  long long count = 0;
};

Measurement InChild(const std::function<Measurement()>& work)
{
  int channel[2];
  if (pipe(channel) != 0)
    std::exit(2);
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Measurement m = work();
    m.peakKiB = bench::PeakRssKiB();
    ssize_t written = write(channel[1], &m, sizeof m);
    _exit(written == static_cast<ssize_t>(sizeof m) ? 0 : 1);
  }
  close(channel[1]);
  Measurement m;
  ssize_t got = read(channel[0], &m, sizeof m);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof m) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measurement failed\n");
    std::exit(2);
  }
  return m;
}

Measurement PlainScan(const std::string& path)
{
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  auto start = std::chrono::steady_clock::now();
  Measurement m;
  unsigned long long checksum = 0;
  for (const char* sql : {"SELECT * FROM products", "SELECT * FROM trades"}) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(statement); column++)
        checksum += static_cast<unsigned>(sqlite3_column_bytes(statement, column)) +
                    (sqlite3_column_text(statement, column) != nullptr);
      m.count++;
    }
    sqlite3_finalize(statement);
  }
  m.seconds = bench::SecondsSince(start);
  sqlite3_close(db);
  if (checksum == 0)
    std::fprintf(stderr, "empty scan\n");
  return m;
}

Measurement StoreLoad(const std::string& path)
{
  bench::QuietStdout quiet;
  auto start = std::chrono::steady_clock::now();
  Stock stock(BString(path.c_str()));
  BList products;
  BList trades;
  stock.GetProducts(&products);
  stock.GetTrades(&trades);
  Measurement m;
  m.seconds = bench::SecondsSince(start);
  m.count = products.CountItems() + trades.CountItems();
  return m;
}

Measurement TillStartup(const std::string& programDir)
{
  Measurement m;
  std::unique_ptr<TradeApp> app;
  {
    bench::QuietStdout quiet;
    auto start = std::chrono::steady_clock::now();
    app = bench::StartTill(programDir);
    m.seconds = bench::SecondsSince(start);
  }
  m.count = app->BasketsList().CountItems();
  return m;
}

}  // namespace

int main(int argc, char** argv)
{
  bench::FillSize size;
  size.linesPerBasket = 5;
  if (argc > 1)
    size.products = std::atoi(argv[1]);
  if (argc > 2)
    size.trades = std::atoi(argv[2]);
  if (argc > 3)
    size.linesPerBasket = std::atoi(argv[3]);

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  std::string database = dir.File("ladora.db");
  auto fillStart = std::chrono::steady_clock::now();
  bench::FillDatabase(database, size);
  std::printf("database: %d products, %d trades, %d lines per basket (filled in %.2f s)\n", size.products,
              size.trades, size.linesPerBasket, bench::SecondsSince(fillStart));

  Measurement plain = InChild([&] { return PlainScan(database); });
  Measurement store = InChild([&] { return StoreLoad(database); });
  Measurement startup = InChild([&] { return TillStartup(dir.Path()); });

  std::printf("plain scan   %7.3f s  peak %7ld KiB  %lld rows\n", plain.seconds, plain.peakKiB, plain.count);
  std::printf("store load   %7.3f s  peak %7ld KiB  %lld records\n", store.seconds, store.peakKiB, store.count);
  std::printf("start-up     %7.3f s  peak %7ld KiB  %lld baskets\n", startup.seconds, startup.peakKiB, startup.count);
  double ratio = startup.seconds / plain.seconds;
  std::printf("start-up / plain scan = %.2f (target < 3), start-up %.3f s (target < 3 s)\n", ratio, startup.seconds);
  return ratio < 3.0 && startup.seconds < 3.0 ? 0 : 1;
}
