// A backup of the 10,000-product, 1,000,000-trade database, and what a sale waits meanwhile.
//
//   bench_Backup [products [trades [sales]]]
//
// 1. A plain copy of the database file (read, write, fsync) against Backup::TakeNow on the same
//    file, five of each, alternating.
// 2. Sales stored by the till (one scan, then the basket saved: TradeApp::SaveBasket) with no
//    backup running, then the same while backups run in a thread of their own, as the start-up
//    backup does. Reports both, and the extra a sale waits. Exits with 1 when a backup failed or
//    when the 99th percentile of the sales during backups is 16 ms or more above the one
//    without (the slowest single sale is reported too; on a shared machine it is mostly noise).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Backup.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/PlainCopy.h"
#include "bench/BenchWindowSide.h"

namespace {

struct Spread {
  double min = 0, median = 0, p99 = 0, max = 0;
};

Spread SpreadOf(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values[values.size() * 99 / 100], values.back()};
}

void PrintMs(const char* what, const std::vector<double>& seconds)
{
  const Spread s = SpreadOf(seconds);
  std::printf("%-46s min %7.2f ms, median %7.2f ms, 99%% %7.2f ms, max %7.2f ms (%zu)\n", what, s.min * 1e3,
              s.median * 1e3, s.p99 * 1e3, s.max * 1e3, seconds.size());
}

// One sale as the till stores it: a scan into a new basket, then the basket saved.
double TimedSale(TradeApp& app, int32 tradeTime, int product)
{
  bench::QuietStdout quiet;
  const auto start = std::chrono::steady_clock::now();
  std::string barcode = "B";  // appended, not "B" + ...: GCC 12 warns falsely on that at -O3
  barcode += std::to_string(4000000000000LL + product);
  app.SellProduct(barcode.c_str(), tradeTime);
  if (!app.SaveBasket(app.FindBasket(tradeTime))) {
    std::fprintf(stderr, "a save failed\n");
    std::exit(2);
  }
  return bench::SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
  bench::FillSize size = bench::ReadFillSize(argc > 2 ? 3 : argc, argv, {});
  const int sales = argc > 3 ? std::atoi(argv[3]) : 500;

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  const std::string database = dir.File("ladora.db");
  std::printf("filling %d products, %d trades: %.1f s\n", size.products, size.trades,
              bench::FillDatabaseApart(database, size));
  std::printf("database file: %.1f MiB\n", double(std::filesystem::file_size(database)) / (1 << 20));

  // 1. Copy against backup.
  std::vector<double> copies, backups;
  {
    Backup backup(database, dir.File("copies"));
    for (int round = 0; round < 5; round++) {
      auto start = std::chrono::steady_clock::now();
      if (!bench::CopyFile(database, dir.File("plain-copy.db")))
        return 2;
      copies.push_back(bench::SecondsSince(start));
      start = std::chrono::steady_clock::now();
      const ResultOf<std::string> made = backup.TakeNow();
      if (!made) {
        std::fprintf(stderr, "backup failed: %s\n", made.Reason().c_str());
        return 2;
      }
      backups.push_back(bench::SecondsSince(start));
      std::filesystem::remove(made.Value());  // copies kept for a week would fill the scratch disk
    }
  }
  PrintMs("plain file copy (read, write, fsync)", copies);
  PrintMs("Backup::TakeNow, nothing else running", backups);

  // 2. Sales without and with a backup running. The till's own start-up backup goes into
  // backup/ beside the database; the baseline starts once it is there.
  std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());
  const std::string startupBackups = dir.File("backup");
  auto startupDone = [&] {
    std::error_code error;
    return std::filesystem::exists(startupBackups, error) &&
           std::distance(std::filesystem::directory_iterator(startupBackups, error),
                         std::filesystem::directory_iterator()) > 0;
  };
  while (!startupDone())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  int32 tradeTime = 1800000000;
  int product = 1;
  auto nextProduct = [&] {
    product = product % size.products + 1;
    if (product % 50 == 0)  // the filled store withdraws every 50th product
      product++;
    return product;
  };
  std::vector<double> quiet;
  for (int i = 0; i < sales; i++)
    quiet.push_back(TimedSale(*app, tradeTime++, nextProduct()));

  std::vector<double> during;
  std::vector<double> backupsWhileSelling;
  int failed = 0;
  {
    Backup backup(database, dir.File("during"));
    while (int(during.size()) < sales) {
      std::atomic<bool> running{true};
      const auto start = std::chrono::steady_clock::now();
      backup.TakeInBackground([&](const Result& outcome) {
        backupsWhileSelling.push_back(bench::SecondsSince(start));
        failed += !outcome;
        running = false;
      });
      // A sale every 20 ms while the copy runs.
      while (running.load() && int(during.size()) < sales) {
        during.push_back(TimedSale(*app, tradeTime++, nextProduct()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      backup.Wait();
    }
  }
  PrintMs("sale stored, no backup running", quiet);
  PrintMs("sale stored while a backup runs", during);
  PrintMs("Backup in the background, a sale every 20 ms", backupsWhileSelling);
  const Spread q = SpreadOf(quiet);
  const Spread d = SpreadOf(during);
  std::printf("extra wait of a sale during a backup: median %+.2f ms, 99%% %+.2f ms, slowest %+.2f ms; %d backups "
              "failed\n",
              (d.median - q.median) * 1e3, (d.p99 - q.p99) * 1e3, (d.max - q.max) * 1e3, failed);
  return d.p99 - q.p99 >= 0.016 || failed != 0 ? 1 : 0;
}
