// A big sale's save, from the space key to the thank-you, in the whole till: the application
// object with the real main window on the headless display (1920 × 1080), a store of 10,000
// products, and sales of 250, 1,000 and 2,000 lines (one line per product).
//
//   bench_BigSale [products [lines,lines,...]]
//
// The lines are sold by handing the main window the scans' BARCODE_ENTERED (the barcode filter's
// spacing would make 2,000 scans take minutes). Then space is pressed and three moments taken:
//   committed - the application object has stored the basket (the basket's "saved" turns true,
//               read under the records lock every ~20 µs)
//   thank-you - the screen shows the welcome page again (the sale page's colour has left the
//               screen's centre), with the thank-you in the status area
//   settled   - every looper is idle and the screen composed
// Exits with 1 when the thank-you comes 50 ms or more after the commit for any size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Records.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/kernel/Shutdown.h"
#include "kit/support/Locker.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowSide.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace {

using Clock = std::chrono::steady_clock;
using kit::HeadlessDisplay;

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;
constexpr double kTargetMs = 50;

double MsBetween(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double, std::milli>(b - a).count();
}

bool Same(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// As in bench_ScanToScreen: every 50th product is withdrawn.
int SellableId(int n)
{
  int id = n + 1 + n / 49;
  return id % 50 == 0 ? id + 1 : id;
}

struct SaleFigures {
  int lines = 0;
  double committed = -1, thanked = -1, settled = -1;
  bool thankYouShown = false;
  long peakKiB = 0;
};

SaleFigures SellAndSave(const std::string& programDir, int lines)
{
  SaleFigures result;
  result.lines = lines;
  HeadlessDisplay::Start(kWidth, kHeight);
  std::unique_ptr<TradeApp> app;
  std::thread loop;
  {
    bench::QuietStdout quiet;
    StartupOptions options;
    options.programDirectory = programDir;
    auto side = std::make_unique<MainWindowSide>();
    MainWindowSide* sidePointer = side.get();
    app = std::make_unique<TradeApp>(kAppSignature, std::move(side), options);
    MainWindow* window = sidePointer->Window();
    loop = std::thread([&] { app->Run(); });
    for (int waited = 0; waited < 60000 && !app->IsRunning(); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HeadlessDisplay::WaitForIdle(60000000);

    for (int n = 0; n < lines; ++n) {
      BMessage scan(BARCODE_ENTERED);
      scan.AddString("barcode", bench::Barcode(4000000000000LL + SellableId(n)).c_str());
      BMessenger(window).SendMessage(&scan);
    }
    HeadlessDisplay::WaitForIdle(120000000);
    window->Lock();
    basket_f* basket = window->SalesScreen().CurrentBasket().Address();
    const int32 rows = window->SalesScreen().SaleList()->CountRows();
    window->Unlock();
    if (basket == nullptr || rows != lines) {
      std::fprintf(stderr, "the sale shows %d lines, expected %d\n", rows, lines);
      HeadlessDisplay::Stop();
      return result;
    }

    const auto start = Clock::now();
    HeadlessDisplay::PressKey(B_SPACE);
    const auto limit = start + std::chrono::seconds(120);
    Clock::time_point committed{}, thanked{};
    while (Clock::now() < limit && (committed == Clock::time_point{} || thanked == Clock::time_point{})) {
      if (committed == Clock::time_point{}) {
        BAutolock lock(app->Guard().Lock());
        // The basket is deleted only when a save empties it, which this one does not.
        if (basket->saved)
          committed = Clock::now();
      }
      if (thanked == Clock::time_point{}) {
        const rgb_color centre = HeadlessDisplay::Pixel(kWidth / 2, kHeight / 2);
        if (!Same(centre, kModifiedColor) && !Same(centre, kSavedColor))
          thanked = Clock::now();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    HeadlessDisplay::WaitForIdle(120000000);
    const auto settled = Clock::now();
    if (committed != Clock::time_point{})
      result.committed = MsBetween(start, committed);
    if (thanked != Clock::time_point{})
      result.thanked = MsBetween(start, thanked);
    result.settled = MsBetween(start, settled);
    window->Lock();
    result.thankYouShown = window->SalesScreen().SalePage() == WELCOME_VIEW &&
                           window->SalesScreen().StatusPage() == TRADE_SUCCESS_VIEW;
    window->Unlock();
  }
  app->PostMessage(B_QUIT_REQUESTED);
  loop.join();
  {
    bench::QuietStdout quiet;
    app.reset();
  }
  HeadlessDisplay::Stop();
  return result;
}

}  // namespace

int main(int argc, char** argv)
{
  kit::SetShutdownProgramForTesting("/bin/true");
  bench::FillSize size;
  size.products = argc > 1 ? std::atoi(argv[1]) : 10000;
  size.trades = 0;
  const std::vector<int> counts = bench::ReadTradeCounts(argc, argv, 2, {250, 1000, 2000});

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
  std::filesystem::create_directory_symlink(data / "pictures", dir.File("pictures"));
  const std::string database = dir.File("ladora.db");
  bench::FillDatabase(database, size);
  std::printf("%d products, screen %dx%d; target: thank-you within %.0f ms of the commit\n", size.products, kWidth,
              kHeight, kTargetMs);

  bool met = true;
  for (int lines : counts) {
    // Each sale on a fresh copy of the store, so that every size starts from the same stock.
    const std::string copy = dir.File("ladora-fresh.db");
    std::filesystem::copy_file(database, copy, std::filesystem::copy_options::overwrite_existing);
    const SaleFigures r = bench::InChild([&] { return SellAndSave(dir.Path(), lines); });
    std::filesystem::copy_file(copy, database, std::filesystem::copy_options::overwrite_existing);
    const double gap = r.thanked - r.committed;
    const bool ok = r.committed >= 0 && r.thanked >= 0 && r.thankYouShown && gap < kTargetMs;
    std::printf("  %5d lines: space to commit %8.1f ms, to thank-you %8.1f ms (%.1f ms after the commit),"
                " to settled %8.1f ms; thank-you shown: %s; %s\n",
                lines, r.committed, r.thanked, gap, r.settled, r.thankYouShown ? "yes" : "NO", ok ? "met" : "MISSED");
    met = met && ok;
  }
  if (!met)
    std::printf("TARGET MISSED\n");
  return met ? 0 : 1;
}
