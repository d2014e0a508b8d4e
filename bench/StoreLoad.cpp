// Start-up load of the store against a plain scan of the same tables.
//
//   bench_StoreLoad [products [trades [linesPerBasket]]]
//
// Fills a temporary database (10,000 products and 1,000,000 trades by default), then measures,
// each in a forked child of its own so that time and peak memory are its alone:
//   plain     - prepared "SELECT * FROM ..." stepped with sqlite3_step, every column read in
//               its stored type
//   get_table - sqlite3_get_table of both tables, what loading through Exec's text table would
//               cost before any record is built
//   store     - Stock::GetProducts + Stock::GetTrades, building the records (typed columns
//               through SQLiteConnection::ExecRows)
// Exits with 1 when the store takes more than three times the plain scan.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "bench/BenchDatabase.h"

namespace {

using bench::Measurement;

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

}  // namespace

int main(int argc, char** argv)
{
  const bench::FillSize size = bench::ReadFillSize(argc, argv, {});

  bench::ScratchDir dir;
  std::string path = dir.File("ladora.db");
  const double fillSeconds = bench::FillDatabaseApart(path, size);
  std::printf("filled %d products and %d trades in %.2f s\n", size.products, size.trades, fillSeconds);

  const int kRounds = 3;
  Measurement plain{1e9, 0, 0};
  Measurement table{1e9, 0, 0};
  Measurement store{1e9, 0, 0};
  auto keepBest = [](Measurement& best, const Measurement& m) {
    best.seconds = std::min(best.seconds, m.seconds);
    best.peakKiB = std::max(best.peakKiB, m.peakKiB);
    best.count = m.count;
  };
  for (int round = 0; round < kRounds; round++) {
    keepBest(plain, bench::InChild([&] { return bench::PlainScan(path, bench::ScanColumns::kTyped); }));
    keepBest(table, bench::InChild([&] { return GetTableOnly(path); }));
    keepBest(store, bench::InChild([&] { return bench::LoadStore(path); }));
  }

  double ratio = store.seconds / plain.seconds;
  std::printf("%-10s %10s %10s %14s\n", "load", "rows", "seconds", "peak RSS MiB");
  for (auto [name, m] : {std::pair{"plain", plain}, std::pair{"get_table", table}, std::pair{"store", store}})
    std::printf("%-10s %10lld %10.3f %14.1f\n", name, m.count, m.seconds, m.peakKiB / 1024.0);
  std::printf("store / plain scan: %.2fx (limit 3x); get_table / plain scan: %.2fx\n", ratio,
              table.seconds / plain.seconds);
  std::fflush(stdout);
  if (store.count != plain.count) {
    std::fprintf(stderr, "the store loaded %lld rows, the scan %lld\n", store.count, plain.count);
    return 1;
  }
  return ratio > 3.0 ? 1 : 0;
}
