// One scan, from key to screen, in the whole till: the application object with the real main
// window on the headless display (1920 × 1080), a store of 100,000 products, and a sale of 50
// lines on display. Each measured scan is the product of the line that has the focus; the time
// runs from injecting the closing framing key until the screen shows that line's new count.
//
//   bench_ScanToScreen [scans [products [lines [rest]]]]
//
// The framing key and the characters before it are injected (and swallowed by the barcode
// filter) before the clock starts; scans start at least 50 ms apart, as the barcode filter
// requires. Once the till has handled the characters it rests `rest` ms (default 0) before the
// closing key: bench_RealScreen passes the rest its own scans have, so that both figures start
// from a till that has been still for as long (a thread woken after a long rest takes longer to
// get going than one that has just gone to sleep). Two figures per scan:
//   to screen - until the pixels of the line's count cell have changed (polled every ~20 µs)
//   settled   - until every looper is idle and the screen composed (HeadlessDisplay::WaitForIdle,
//               which adds a few tenths of a millisecond of polling)
// And two counts of work per scan, read from the headless display once everything is idle:
//   pixels drawn    - pixels the windows wrote while redrawing (HeadlessDisplay::DrawnPixels)
//   pixels composed - pixels composed into the screen (HeadlessDisplay::ComposedPixels)
// set against the area that changed: the screen is compared before and after the scan, and
// every changed pixel counts the whole of what holds it, the list cell it stands in, or else the
// deepest view under it (the total, the date). So a count "7" that becomes "8" counts its whole
// cell, not the few pixels of the digit.
// Exits with 1 when the median time to the screen is 16 ms or more, or the median of the pixels
// drawn per scan is more than twice the area that changed.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/kernel/Shutdown.h"
#include "tests/support/Scanner.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowSide.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace {

using Clock = std::chrono::steady_clock;
using kit::HeadlessDisplay;

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

// The barcode FillDatabase gives product `id`; every 50th product is withdrawn, so the sale
// takes the others.
std::string BarcodeOf(int id)
{
  return bench::Barcode(4000000000000LL + id);
}

int SellableId(int n)
{
  int id = n + 1 + n / 49;
  return id % 50 == 0 ? id + 1 : id;
}

// A screen rectangle's pixels.
std::vector<uint32> Snapshot(BRect r)
{
  std::vector<uint32> out;
  for (int32 y = int32(r.top); y <= int32(r.bottom); ++y)
    for (int32 x = int32(r.left); x <= int32(r.right); ++x) {
      rgb_color c = HeadlessDisplay::Pixel(x, y);
      out.push_back(uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue);
    }
  return out;
}

// The area that changed between two screens: the sum of the areas of the list cells and views
// that hold a changed pixel (each counted once). Call with the window locked.
double ChangedArea(const std::vector<uint32>& before, const std::vector<uint32>& after, BWindow* window,
                   BColumnListView* list)
{
  std::vector<BRect> units;
  const BRect listFrame = list->ConvertToScreen(list->DataRect());
  for (int32 y = 0; y < kHeight; ++y) {
    for (int32 x = 0; x < kWidth; ++x) {
      const size_t i = size_t(y) * kWidth + size_t(x);
      if (before[i] == after[i])
        continue;
      const BPoint p(static_cast<float>(x), static_cast<float>(y));
      bool known = false;
      for (const BRect& unit : units)
        known = known || unit.Contains(p);
      if (known)
        continue;
      BRect unit;
      if (listFrame.Contains(p)) {
        const BPoint inList = list->ConvertFromScreen(p);
        const BRect data = list->DataRect();
        const int32 row = int32((inList.y - data.top + list->ScrollOffsetY()) / list->RowHeight());
        const BRect rowRect = list->RowRect(row);
        float left = data.left - list->ScrollOffsetX();
        for (int32 c = 0; c < list->CountColumns(); ++c) {
          const float width = list->ColumnAt(c)->Width();
          if (inList.x >= left && inList.x < left + width)
            unit = list->ConvertToScreen(BRect(left, rowRect.top, left + width - 1, rowRect.bottom));
          left += width;
        }
        if (!unit.IsValid())
          unit = list->ConvertToScreen(rowRect);
      } else if (BView* view = window->FindView(window->ConvertFromScreen(p))) {
        unit = view->ConvertToScreen(view->Bounds());
      } else {
        unit = BRect(p, p);
      }
      units.push_back(unit);
    }
  }
  double area = 0;
  for (const BRect& unit : units)
    area += double(unit.Width() + 1) * double(unit.Height() + 1);
  return area;
}

double Percentile(std::vector<double> values, double p)
{
  std::sort(values.begin(), values.end());
  if (values.empty())
    return -1;
  size_t index = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - (p > 0 ? 1 : 0));
  return values[index];
}

}  // namespace

int main(int argc, char** argv)
{
  kit::SetShutdownProgramForTesting("/bin/true");
  int scans = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  bench::FillSize size;
  size.products = argc > 2 ? std::atoi(argv[2]) : 100000;
  size.trades = 0;
  const int lines = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
  const auto rest = std::chrono::milliseconds(argc > 4 ? std::max(0, std::atoi(argv[4])) : 0);

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
  std::filesystem::create_directory_symlink(data / "pictures", dir.File("pictures"));
  bench::FillDatabase(dir.File("ladora.db"), size);

  HeadlessDisplay::Start(kWidth, kHeight);
  std::unique_ptr<TradeApp> app;
  MainWindow* window = nullptr;
  std::thread loop;
  std::vector<double> toScreen, settled, drawn, composed, changedArea;
  int lastCount = 0;
  double pollCost = 0;
  std::string shownCount;
  {
    bench::QuietStdout quiet;
    StartupOptions options;
    options.programDirectory = dir.Path();
    auto side = std::make_unique<MainWindowSide>();
    MainWindowSide* sidePointer = side.get();
    app = std::make_unique<TradeApp>(kAppSignature, std::move(side), options);
    window = sidePointer->Window();
    loop = std::thread([&] { app->Run(); });
    // Waiting for idle counts only loops that run: the application's must have started.
    for (int waited = 0; waited < 60000 && !app->IsRunning(); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HeadlessDisplay::WaitForIdle(60000000);

    Scanner scanner;
    for (int n = 0; n < lines; ++n)
      scanner.Scan(BarcodeOf(SellableId(n)));

    // The focus row is the last line added; its count cell on the screen.
    BRect cell;
    int32 focusIndex = -1;
    window->Lock();
    SellListView* list = window->SalesScreen().SaleList();
    BRow* focus = list->FocusRow();
    focusIndex = focus ? list->IndexOf(focus) : -1;
    const int32 rows = list->CountRows();
    if (focus) {
      BRect row = list->RowRect(focusIndex);
      // The count's digits stand at the cell's left; a narrow strip keeps each poll short.
      cell = list->ConvertToScreen(BRect(row.left, row.top, row.left + 80, row.bottom));
    }
    window->Unlock();
    if (focusIndex < 0 || rows != lines) {
      std::fprintf(stderr, "the sale shows %d lines and focus row %d, expected %d lines\n", rows, focusIndex, lines);
      return 2;
    }
    const std::string barcode = BarcodeOf(SellableId(focusIndex));
    lastCount = 1;
    auto pollStart = Clock::now();
    for (int i = 0; i < 100; ++i)
      Snapshot(cell);
    pollCost = std::chrono::duration<double, std::milli>(Clock::now() - pollStart).count() / 100;

    for (int i = 0; i < scans; ++i) {
      std::vector<uint32> before = Snapshot(cell);
      const std::vector<uint32> screenBefore = HeadlessDisplay::Pixels();
      // The filter is reading once the characters are handled.
      scanner.Open();
      scanner.Type(barcode);
      HeadlessDisplay::WaitForIdle();
      const uint64 drawnBefore = HeadlessDisplay::DrawnPixels();
      const uint64 composedBefore = HeadlessDisplay::ComposedPixels();
      std::this_thread::sleep_for(rest);
      auto start = Clock::now();
      scanner.Close();
      bool changed = false;
      while (Clock::now() - start < std::chrono::seconds(2)) {
        if (Snapshot(cell) != before) {
          changed = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
      double screen = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      HeadlessDisplay::WaitForIdle();
      double idle = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!changed) {
        std::fprintf(stderr, "scan %d: the count cell did not change\n", i);
        return 2;
      }
      toScreen.push_back(screen);
      settled.push_back(idle);
      drawn.push_back(double(HeadlessDisplay::DrawnPixels() - drawnBefore));
      composed.push_back(double(HeadlessDisplay::ComposedPixels() - composedBefore));
      const std::vector<uint32> screenAfter = HeadlessDisplay::Pixels();
      window->Lock();
      changedArea.push_back(ChangedArea(screenBefore, screenAfter, window, list));
      window->Unlock();
      ++lastCount;
    }

    window->Lock();
    const BField* field = list->RowAt(focusIndex)->GetField(sale_list::NUMBER_COLUMN);
    shownCount = static_cast<const BStringField*>(field)->String();
    window->Unlock();
  }

  std::printf("%d scans into a sale of %d lines, %d products, screen %dx%d, %lld ms of rest before each closing key\n",
              scans, lines, size.products, kWidth, kHeight, static_cast<long long>(rest.count()));
  std::printf("closing framing key to the changed row on screen: median %.2f ms, p95 %.2f ms, max %.2f ms"
              " (one poll of the cell: %.3f ms)\n",
              Percentile(toScreen, 0.5), Percentile(toScreen, 0.95), Percentile(toScreen, 1.0), pollCost);
  std::printf("closing framing key to everything settled:       median %.2f ms, p95 %.2f ms, max %.2f ms\n",
              Percentile(settled, 0.5), Percentile(settled, 0.95), Percentile(settled, 1.0));
  const double drawnMedian = Percentile(drawn, 0.5), changedMedian = Percentile(changedArea, 0.5);
  std::printf("per scan: pixels drawn median %.0f (max %.0f), composed median %.0f (max %.0f), area that changed"
              " median %.0f; drawn / changed = %.2f (target <= 2)\n",
              drawnMedian, Percentile(drawn, 1.0), Percentile(composed, 0.5), Percentile(composed, 1.0), changedMedian,
              drawnMedian / std::max(1.0, changedMedian));
  std::printf("the line's count on display: %s (expected %d); target: median to screen < 16 ms\n",
              shownCount.c_str(), lastCount);

  app->PostMessage(B_QUIT_REQUESTED);
  loop.join();
  {
    bench::QuietStdout quiet;
    app.reset();
  }
  HeadlessDisplay::Stop();
  if (shownCount != std::to_string(lastCount)) {
    std::printf("WRONG COUNT ON DISPLAY\n");
    return 1;
  }
  if (Percentile(toScreen, 0.5) >= 16.0 || drawnMedian > 2 * changedMedian) {
    std::printf("TARGET MISSED\n");
    return 1;
  }
  return 0;
}
