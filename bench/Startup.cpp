// Start-up of the application object on stores with years of sales, against a plain typed scan
// of the same tables in the same run.
//
//   bench_Startup [products [trades,trades,... [linesPerBasket [runs]]]]
//
// For each trade count (default 1,000,000, 3,000,000 and 10,000,000, with 10,000 products and
// 5 lines per basket) it fills a temporary database, then measures, each in a forked child so
// that time and peak memory (the child's resident high-water mark) are its own:
//   plain scan - prepared "SELECT * FROM ..." of both tables stepped with sqlite3_step, every
//                column read in its own type
//   store load - Stock::GetProducts + Stock::GetTrades, every record of both tables
//   ready      - from just before the TradeApp constructor until its message loop has answered
//                the first scan (a SELL_PRODUCT sent and waited for), with the constructor's
//                own share as "constructed"
//   page back  - then 500 times the sales screen's question for the basket before the first
//                one held (LOAD_OLDER_BASKET, sent and waited for): time per basket read
// Start-up is taken `runs` times (default 3) and given as min / median / max.
// Exits with 1 when ready to sell takes 0.5 s or more at up to 1,000,000 trades, 1 s or more
// above, or its peak memory reaches 200 MiB; with 100,000 products or more, when ready to sell
// takes 0.1 s or more or the peak reaches 80 MiB (what products may cost).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"

namespace {

using bench::Measurement;

struct Ready {
  double constructed = -1;
  double ready = -1;
  double pageBack = -1;  // seconds per older basket read
  long baskets = 0;
  long peakKiB = 0;
};

Ready TillReady(const std::string& programDir)
{
  bench::QuietStdout quiet;
  Ready r;
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<TradeApp> app = bench::StartTill(programDir);
  r.constructed = bench::SecondsSince(start);
  std::thread loop([&] { app->Run(); });

  BMessage sell(SELL_PRODUCT);
  sell.AddString("barcode", "B4000000000001");
  sell.AddInt32("tradetime", int32(real_time_clock()));
  BMessage reply;
  BMessenger(app.get()).SendMessage(&sell, &reply);
  r.ready = bench::SecondsSince(start);

  constexpr int kPages = 500;
  int read = 0;
  auto paging = std::chrono::steady_clock::now();
  for (int i = 0; i < kPages; ++i) {
    BMessage older(LOAD_OLDER_BASKET);
    BMessage answer;
    BMessenger(app.get()).SendMessage(&older, &answer);
    read += answer.GetBool("loaded", false) ? 1 : 0;
  }
  r.pageBack = read > 0 ? bench::SecondsSince(paging) / read : -1;
  {
    BAutolock lock(app->Guard().Lock());
    r.baskets = app->BasketsList().CountItems();
  }

  app->PostMessage(B_QUIT_REQUESTED);
  loop.join();
  app.reset();
  return r;
}

double TargetFor(int trades)
{
  return trades <= 1000000 ? 0.5 : 1.0;
}

constexpr long kMemoryTargetKiB = 200 * 1024;
// What a large range of products may cost.
constexpr int kManyProducts = 100000;
constexpr double kManyProductsReady = 0.1;
constexpr long kManyProductsMemoryKiB = 80 * 1024;

}  // namespace

int main(int argc, char** argv)
{
  const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::vector<int> counts = bench::ReadTradeCounts(argc, argv, 2, {1000000, 3000000, 10000000});
  const int linesPerBasket = argc > 3 ? std::atoi(argv[3]) : 5;
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

  bool met = true;
  for (int trades : counts) {
    const bench::FillSize size{products, trades, linesPerBasket};
    bench::ScratchDir dir;
    bench::WriteTillConfig(dir.Path());
    std::string database = dir.File("ladora.db");
    const double fillSeconds = bench::FillDatabaseApart(database, size);
    std::printf("database: %d products, %d trades, %d lines per basket (filled in %.1f s)\n", size.products,
                size.trades, size.linesPerBasket, fillSeconds);

    Measurement plain = bench::InChild([&] { return bench::PlainScan(database, bench::ScanColumns::kTyped); });
    Measurement store = bench::InChild([&] { return bench::LoadStore(database); });
    std::vector<double> constructed, ready, pageBack;
    long peakKiB = 0;
    long baskets = 0;
    for (int run = 0; run < runs; ++run) {
      Ready r = bench::InChild([&] { return TillReady(dir.Path()); });
      constructed.push_back(r.constructed);
      ready.push_back(r.ready);
      pageBack.push_back(r.pageBack * 1000);
      peakKiB = std::max(peakKiB, r.peakKiB);
      baskets = r.baskets;
    }
    const bench::Spread c = bench::SpreadOf(constructed);
    const bench::Spread rs = bench::SpreadOf(ready);
    const bench::Spread pb = bench::SpreadOf(pageBack);

    std::printf("  plain typed scan %7.3f s  peak %7.1f MiB  %lld rows\n", plain.seconds, plain.peakKiB / 1024.0,
                plain.count);
    std::printf("  store load       %7.3f s  peak %7.1f MiB  %lld records\n", store.seconds, store.peakKiB / 1024.0,
                store.count);
    std::printf("  constructed      %7.3f / %.3f / %.3f s (min / median / max of %d)\n", c.min, c.median, c.max, runs);
    std::printf("  ready to sell    %7.3f / %.3f / %.3f s  peak %.1f MiB  %ld baskets held\n", rs.min, rs.median,
                rs.max, peakKiB / 1024.0, baskets);
    std::printf("  page back        %7.3f / %.3f / %.3f ms per older basket read\n", pb.min, pb.median, pb.max);
    const bool manyProducts = products >= kManyProducts;
    const double target = manyProducts ? kManyProductsReady : TargetFor(trades);
    const long memoryTarget = manyProducts ? kManyProductsMemoryKiB : kMemoryTargetKiB;
    const bool ok = rs.median < target && peakKiB < memoryTarget;
    std::printf("  ready / plain scan = %.2f; target: ready < %.1f s and peak < %ld MiB: %s\n",
                rs.median / plain.seconds, target, memoryTarget / 1024, ok ? "met" : "MISSED");
    met = met && ok;
  }
  return met ? 0 : 1;
}
