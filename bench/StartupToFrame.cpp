// Start-up of the whole till, to the first frame on the screen and to ready to sell: the
// application object with the real main window on the headless display (1920 × 1080), on
// stores with 10,000 products and 1,000,000, 3,000,000 and 10,000,000 trades, each against a
// plain typed scan of the same tables in the same run.
//
//   bench_StartupToFrame [products [trades,trades,... [runs]]]
//
// Each run is a forked child, so every start is a cold start of the process's records (the
// database file itself is in the page cache after the first run), and its peak memory is the
// child's resident high-water mark. Times are taken from just before the TradeApp constructor:
//   first frame - the screen first shows the sales screen (its border and welcome page colours,
//                 or the sale page already)
//   constructed - the constructor has returned
//   ready       - a scan posted to the main window right after the constructor (as the scanner
//                 would send it) has been answered: the sale page is on the screen and the
//                 application object's new line has reached the sales screen
//   settled     - every window has handled and drawn all it was sent
// Every figure is given as min / median / max over the runs (default 3).
//   first scan  - ready minus constructed: how long the scan posted at the end of start-up takes
//                 to reach the screen, while the window still takes in what start-up sent it
// Exits with 1 when the median time to ready to sell is 0.5 s or more at up to 1,000,000
// trades, 1 s or more above, or the peak memory reaches 200 MiB; where the products are what
// start-up mostly reads (100,000 products or more, or 10,000 or more with at most 100,000
// trades), when ready to sell takes 0.1 s or more, the first scan 10 ms or more or the peak
// reaches 80 MiB.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/kernel/Shutdown.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowSide.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

struct Times {
  double firstFrame = -1;
  double constructed = -1;
  double ready = -1;
  double settled = -1;
  long baskets = 0;
  long peakKiB = 0;
};

bool Same(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The sale page is on the screen: its list, empty below the first row, in the colour of a
// basket with changes.
bool SalePageShown()
{
  return Same(kit::HeadlessDisplay::Pixel(kWidth / 2, kHeight / 2), kModifiedColor);
}

// The sales screen is on the screen: its border at the corner, the welcome page inside, or
// already the sale page (a start quick enough takes the scan in before its first frame).
bool SalesScreenShown()
{
  return Same(kit::HeadlessDisplay::Pixel(5, 5), kBorderColor) &&
         (Same(kit::HeadlessDisplay::Pixel(kWidth / 2, 40), kViewColor) || SalePageShown());
}

Times StartOnce(const std::string& programDir)
{
  Times times;
  kit::HeadlessDisplay::Start(kWidth, kHeight);
  std::atomic<bool> stop{false};
  std::atomic<double> firstFrame{-1};
  auto start = std::chrono::steady_clock::now();
  std::thread watcher([&] {
    while (!stop.load()) {
      if (SalesScreenShown()) {
        firstFrame = bench::SecondsSince(start);
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  std::unique_ptr<TradeApp> app;
  std::thread loop;
  {
    bench::QuietStdout quiet;
    StartupOptions options;
    options.programDirectory = programDir;
    auto side = std::make_unique<MainWindowSide>();
    MainWindowSide* windowSide = side.get();
    app = std::make_unique<TradeApp>(kAppSignature, std::move(side), options);
    times.constructed = bench::SecondsSince(start);
    MainWindow* window = windowSide->Window();
    BMessage scan(BARCODE_ENTERED);
    scan.AddString("barcode", "B4000000000001");
    BMessenger(window).SendMessage(&scan);
    loop = std::thread([&] { app->Run(); });
    const auto limit = start + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < limit) {
      if (window->SalesScreen().CurrentBasket().Address() != nullptr && SalePageShown()) {
        times.ready = bench::SecondsSince(start);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (kit::HeadlessDisplay::WaitForIdle(120000000))
      times.settled = bench::SecondsSince(start);
  }
  stop = true;
  watcher.join();
  times.firstFrame = firstFrame.load();
  times.baskets = app->BasketsList().CountItems();

  app->PostMessage(B_QUIT_REQUESTED);
  loop.join();
  {
    bench::QuietStdout quiet;
    app.reset();
  }
  kit::HeadlessDisplay::Stop();
  return times;
}

double TargetFor(int trades)
{
  return trades <= 1000000 ? 0.5 : 1.0;
}

constexpr long kMemoryTargetKiB = 200 * 1024;
// What a range of products may cost, where they are what start-up mostly reads.
constexpr int kManyProducts = 100000;
constexpr int kSomeProducts = 10000;
constexpr int kFewTrades = 100000;
constexpr double kManyProductsReady = 0.1;
constexpr long kManyProductsMemoryKiB = 80 * 1024;
constexpr double kFirstScanMs = 10;

bool ProductsCount(int products, int trades)
{
  return products >= kManyProducts || (products >= kSomeProducts && trades <= kFewTrades);
}

}  // namespace

int main(int argc, char** argv)
{
  // Nothing here ends the till through its exit entry, but should anything reach the quit path,
  // it finds a harmless program.
  kit::SetShutdownProgramForTesting("/bin/true");

  const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::vector<int> counts = bench::ReadTradeCounts(argc, argv, 2, {1000000, 3000000, 10000000});
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  bool met = true;
  for (int trades : counts) {
    const bench::FillSize size{products, trades, 5};
    bench::ScratchDir dir;
    bench::WriteTillConfig(dir.Path());
    const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    std::filesystem::create_directory_symlink(data / "pictures", dir.File("pictures"));
    const std::string database = dir.File("ladora.db");
    const double fillSeconds = bench::FillDatabaseApart(database, size);
    std::printf("database: %d products, %d trades, %d lines per basket (filled in %.1f s); screen %dx%d\n",
                size.products, size.trades, size.linesPerBasket, fillSeconds, kWidth, kHeight);
    bench::Measurement plain =
      bench::InChild([&] { return bench::PlainScan(database, bench::ScanColumns::kTyped); });
    std::printf("  plain typed scan %.3f s, peak %.1f MiB, %lld rows\n", plain.seconds, plain.peakKiB / 1024.0,
                plain.count);

    std::vector<double> frames, constructed, ready, settled, firstScan;
    long peakKiB = 0;
    for (int run = 0; run < runs; ++run) {
      Times t = bench::InChild([&] { return StartOnce(dir.Path()); });
      std::printf("  run %d: first frame %.3f s, constructed %.3f s, ready %.3f s, settled %.3f s; %ld baskets held, "
                  "peak %.1f MiB\n",
                  run + 1, t.firstFrame, t.constructed, t.ready, t.settled, t.baskets, t.peakKiB / 1024.0);
      if (t.firstFrame < 0 || t.ready < 0) {
        std::printf("  the sales screen never appeared or the scan was never answered\n");
        return 1;
      }
      frames.push_back(t.firstFrame);
      constructed.push_back(t.constructed);
      ready.push_back(t.ready);
      settled.push_back(t.settled);
      firstScan.push_back((t.ready - t.constructed) * 1000);
      peakKiB = std::max(peakKiB, t.peakKiB);
    }
    const bench::Spread f = bench::SpreadOf(frames), c = bench::SpreadOf(constructed), r = bench::SpreadOf(ready),
                        s = bench::SpreadOf(settled), scan = bench::SpreadOf(firstScan);
    std::printf("  first frame   %.3f / %.3f / %.3f s (min / median / max of %d)\n", f.min, f.median, f.max, runs);
    std::printf("  constructed   %.3f / %.3f / %.3f s\n", c.min, c.median, c.max);
    std::printf("  ready to sell %.3f / %.3f / %.3f s, peak %.1f MiB\n", r.min, r.median, r.max, peakKiB / 1024.0);
    std::printf("  settled       %.3f / %.3f / %.3f s\n", s.min, s.median, s.max);
    std::printf("  first scan    %.1f / %.1f / %.1f ms\n", scan.min, scan.median, scan.max);
    const bool manyProducts = ProductsCount(products, trades);
    const double target = manyProducts ? kManyProductsReady : TargetFor(trades);
    const long memoryTarget = manyProducts ? kManyProductsMemoryKiB : kMemoryTargetKiB;
    const bool ok = r.median < target && peakKiB < memoryTarget && (!manyProducts || scan.median < kFirstScanMs);
    std::printf("  ready / plain scan = %.2f; target: ready < %.1f s and peak < %ld MiB%s: %s\n",
                r.median / plain.seconds, target, memoryTarget / 1024, manyProducts ? " and first scan < 10 ms" : "",
                ok ? "met" : "MISSED");
    met = met && ok;
  }
  return met ? 0 : 1;
}
