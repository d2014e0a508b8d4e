// Start-up load of the store against a plain scan of the same tables.
//
//   bench_StoreLoad [products [trades]]
//
// Fills a temporary database (10,000 products and 1,000,000 trades by default), then measures,
// each in a forked child of its own so that time and peak memory are its alone:
//   plain     - prepared "SELECT * FROM ..." stepped with sqlite3_step, every column read
//   get_table - sqlite3_get_table of both tables, what loading through Exec's text table would
//               cost before any record is built
//   store     - Stock::GetProducts + Stock::GetTrades, building the records (typed columns
//               through SQLiteConnection::ExecRows)
// Exits with 1 when the store takes more than three times the plain scan.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/BenchDatabase.h"

namespace {

struct Measurement {
  double seconds = 0;
  long peakKiB = 0;
  long long rows = 0;
};

// Runs `work` in a child process; work returns its row count and the time it measured itself.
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
  long long rows = 0;
  unsigned long long checksum = 0;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM products", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    checksum += static_cast<unsigned>(sqlite3_column_int(statement, 0));
    for (int column = 1; column <= 3; column++)
      checksum += static_cast<unsigned>(sqlite3_column_bytes(statement, column)) + (sqlite3_column_text(statement, column) != nullptr);
    checksum += static_cast<unsigned long long>(sqlite3_column_double(statement, 4) * 100);
    for (int column = 5; column <= 7; column++)
      checksum += static_cast<unsigned>(sqlite3_column_int(statement, column));
    rows++;
  }
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, "SELECT * FROM trades", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    checksum += static_cast<unsigned>(sqlite3_column_int(statement, 0));
    checksum += static_cast<unsigned>(sqlite3_column_int(statement, 1));
    checksum += static_cast<unsigned long long>(sqlite3_column_double(statement, 2) * 100);
    checksum += static_cast<unsigned>(sqlite3_column_int(statement, 3));
    checksum += static_cast<unsigned>(sqlite3_column_int(statement, 4));
    rows++;
  }
  sqlite3_finalize(statement);
  Measurement m{bench::SecondsSince(start), 0, rows};
  sqlite3_close(db);
  if (checksum == 42)
    std::fprintf(stderr, "unlikely\n");  // keeps the reads from being optimised away
  return m;
}

Measurement GetTableOnly(const std::string& path)
{
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  auto start = std::chrono::steady_clock::now();
  long long rows = 0;
  for (const char* sql : {"SELECT * FROM products", "SELECT * FROM trades"}) {
    char** table = nullptr;
    int numRows = 0;
    int numColumns = 0;
    sqlite3_get_table(db, sql, &table, &numRows, &numColumns, nullptr);
    sqlite3_free_table(table);
    rows += numRows;
  }
  Measurement m{bench::SecondsSince(start), 0, rows};
  sqlite3_close(db);
  return m;
}

Measurement StoreLoad(const std::string& path)
{
  bench::QuietStdout quiet;
  Stock stock(BString(path.c_str()));
  BList products;
  BList trades;
  auto start = std::chrono::steady_clock::now();
  stock.GetProducts(&products);
  stock.GetTrades(&trades);
  Measurement m{bench::SecondsSince(start), 0, products.CountItems() + static_cast<long long>(trades.CountItems())};
  for (int32 i = 0; i < products.CountItems(); i++)
    delete static_cast<product_f*>(products.ItemAt(i));
  for (int32 i = 0; i < trades.CountItems(); i++)
    delete static_cast<trade_f*>(trades.ItemAt(i));
  return m;
}

}  // namespace

int main(int argc, char** argv)
{
  bench::FillSize size;
  if (argc > 1)
    size.products = std::atoi(argv[1]);
  if (argc > 2)
    size.trades = std::atoi(argv[2]);

  bench::ScratchDir dir;
  std::string path = dir.File("ladora.db");
  auto fillStart = std::chrono::steady_clock::now();
  InChild([&] {
    bench::FillDatabase(path, size);
    return Measurement{};
  });
  std::printf("filled %d products and %d trades in %.2f s\n", size.products, size.trades,
              bench::SecondsSince(fillStart));

  const int kRounds = 3;
  Measurement plain{1e9, 0, 0};
  Measurement table{1e9, 0, 0};
  Measurement store{1e9, 0, 0};
  auto keepBest = [](Measurement& best, const Measurement& m) {
    best.seconds = std::min(best.seconds, m.seconds);
    best.peakKiB = std::max(best.peakKiB, m.peakKiB);
    best.rows = m.rows;
  };
  for (int round = 0; round < kRounds; round++) {
    keepBest(plain, InChild([&] { return PlainScan(path); }));
    keepBest(table, InChild([&] { return GetTableOnly(path); }));
    keepBest(store, InChild([&] { return StoreLoad(path); }));
  }

  double ratio = store.seconds / plain.seconds;
  std::printf("%-10s %10s %10s %14s\n", "load", "rows", "seconds", "peak RSS MiB");
  for (auto [name, m] : {std::pair{"plain", plain}, std::pair{"get_table", table}, std::pair{"store", store}})
    std::printf("%-10s %10lld %10.3f %14.1f\n", name, m.rows, m.seconds, m.peakKiB / 1024.0);
  std::printf("store / plain scan: %.2fx (limit 3x); get_table / plain scan: %.2fx\n", ratio,
              table.seconds / plain.seconds);
  std::fflush(stdout);
  if (store.rows != plain.rows) {
    std::fprintf(stderr, "the store loaded %lld rows, the scan %lld\n", store.rows, plain.rows);
    return 1;
  }
  return ratio > 3.0 ? 1 : 0;
}
