// Start-up of the whole till, to the first frame on the screen: the application object with the
// real main window on the headless display (1920 × 1080), on a store with 10,000 products and
// 1,000,000 trades.
//
//   bench_StartupToFrame [products [trades [runs]]]
//
// Each run is a forked child, so every start is a cold start of the process's records (the
// database file itself is in the page cache after the first run). Three times are taken, from
// just before the TradeApp constructor:
//   first frame - the screen first shows the sales screen (its border and welcome page colours)
//   constructed - the constructor has returned (products announced, trades grouped in baskets)
//   settled     - the message loop runs and every window has handled and drawn all it was sent
// Exits with 1 when the median time to the first frame is 3 s or more.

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

#include "app/Constants.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/kernel/Shutdown.h"
#include "ui/MainWindowSide.h"

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

struct Times {
  double firstFrame = -1;
  double constructed = -1;
  double settled = -1;
  long baskets = 0;
  long peakKiB = 0;
};

bool Same(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The sales screen is on the screen: its border at the corner, the welcome page inside.
bool SalesScreenShown()
{
  return Same(kit::HeadlessDisplay::Pixel(5, 5), kBorderColor) &&
         Same(kit::HeadlessDisplay::Pixel(kWidth / 2, 40), kViewColor);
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
    app = std::make_unique<TradeApp>(kAppSignature, std::make_unique<MainWindowSide>(), options);
    times.constructed = bench::SecondsSince(start);
    loop = std::thread([&] { app->Run(); });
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

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
  // Nothing here ends the till through its exit entry, but should anything reach the quit path,
  // it finds a harmless program.
  kit::SetShutdownProgramForTesting("/bin/true");

  // The third argument is the number of runs, not a fill size.
  const bench::FillSize size = bench::ReadFillSize(std::min(argc, 3), argv, {.linesPerBasket = 5});
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
  std::filesystem::create_directory_symlink(data / "pictures", dir.File("pictures"));
  const double fillSeconds = bench::FillDatabaseApart(dir.File("ladora.db"), size);
  std::printf("database: %d products, %d trades, %d lines per basket (filled in %.2f s); screen %dx%d\n",
              size.products, size.trades, size.linesPerBasket, fillSeconds, kWidth, kHeight);

  std::vector<double> frames, constructed, settled;
  for (int run = 0; run < runs; ++run) {
    Times t = bench::InChild([&] { return StartOnce(dir.Path()); });
    std::printf("run %d: first frame %.3f s, constructed %.3f s, settled %.3f s; %ld baskets, peak %.0f MiB\n",
                run + 1, t.firstFrame, t.constructed, t.settled, t.baskets, t.peakKiB / 1024.0);
    if (t.firstFrame < 0) {
      std::printf("the sales screen never appeared\n");
      return 1;
    }
    frames.push_back(t.firstFrame);
    constructed.push_back(t.constructed);
    settled.push_back(t.settled);
  }
  const double frame = Median(frames);
  std::printf("median of %d: first frame %.3f s, constructed %.3f s, settled %.3f s (target: first frame < 3 s)\n",
              runs, frame, Median(constructed), Median(settled));
  if (frame >= 3.0) {
    std::printf("TARGET MISSED\n");
    return 1;
  }
  return 0;
}
