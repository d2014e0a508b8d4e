// Drawing cost of a full-screen column list view holding many rows, on the headless display.
//
//   bench_ColumnListDraw [rows [rounds [screenshot.png]]]
//
// The window is 1920 × 1080 and holds one list set up as the product table is: three columns
// (text, text, integer), font size 30, sorted by the integer column, 100,000 rows by default.
// Measured, each over `rounds` rounds (default 200), median and worst:
//   redraw same page  - the whole list invalidated and drawn at once (BWindow::UpdateIfNeeded)
//   redraw new page   - the same after scrolling to a page not shown before
//   down arrow        - from injecting the key until the window has handled it and drawn
// Exits with 1 when a median misses its target (8 ms for a redraw, 16 ms for the key). With a
// third argument the screen is saved as a PNG picture at the end.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32 kNameField = 0;
constexpr int32 kPriceField = 1;
constexpr int32 kStockField = 2;

// Counts finished draws so the key measurement knows when the window has drawn.
class CountingList : public BColumnListView {
public:
  using BColumnListView::BColumnListView;
  void Draw(BRect updateRect) override
  {
    BColumnListView::Draw(updateRect);
    draws.fetch_add(1);
  }
  std::atomic<int> draws{0};
};

double Milliseconds(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary {
  double median;
  double worst;
};

Summary Summarise(std::vector<double> samples)
{
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.back()};
}

void Report(const char* what, const Summary& s, double target)
{
  std::printf("%-18s median %7.3f ms   worst %7.3f ms   (target %.0f ms)\n", what, s.median, s.worst, target);
}

}  // namespace

int main(int argc, char** argv)
{
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

  kit::HeadlessDisplay::Start(1920, 1080);
  auto* window = new BWindow(BRect(0, 0, 1919, 1079), "bench", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  auto* list = new CountingList(window->Bounds().InsetByCopy(20, 30), "product list", B_FOLLOW_ALL_SIDES, 0);
  auto* stock = new BIntegerColumn("Vorrat", 140, 15, 500);
  list->AddColumn(new BStringColumn("Produkt", 650, 15, 800, 255), kNameField);
  list->AddColumn(new BStringColumn("Preis", 140, 15, 500, 255), kPriceField);
  list->AddColumn(stock, kStockField);
  list->SetSortingEnabled(true);
  list->SetSortColumn(stock, false, true);
  BFont font;
  font.SetSize(30);
  list->SetFont(&font);
  list->SetColor(B_COLOR_BACKGROUND, make_color(120, 200, 0, 0));
  list->ShowScrollBar(false);
  list->SetSelectionMode(B_SINGLE_SELECTION_LIST);
  list->SetSelectionColor(make_color(20, 180, 0, 0));

  std::mt19937 random(42);
  std::uniform_int_distribution<int32> stocks(-50, 500);
  const auto loadStart = Clock::now();
  for (int i = 0; i < rows; ++i) {
    auto* row = new BRow();
    const std::string name = "Produkt Nummer " + std::to_string(i) + " mit einem recht langen Namen zum Abschneiden";
    char price[16];
    std::snprintf(price, sizeof price, "%.2f", double(i % 2000) / 7.0);
    row->SetField(new BStringField(name.c_str()), kNameField);
    row->SetField(new BStringField(price), kPriceField);
    row->SetField(new BIntegerField(stocks(random)), kStockField);
    list->AddRow(row);
  }
  list->RowAt(0);  // merges the rows into their order
  const double loadMs = Milliseconds(Clock::now() - loadStart);

  window->AddChild(list);
  list->MakeFocus(true);
  window->Show();
  if (!kit::HeadlessDisplay::WaitForIdle(30000000)) {
    std::fprintf(stderr, "the window did not come up\n");
    return 2;
  }
  std::printf("%d rows, %d rounds, 1920 x 1080; adding and sorting the rows took %.1f ms\n", rows, rounds,
              loadMs);

  auto redraw = [&](bool newPage) {
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
      window->Lock();
      if (newPage)
        list->ScrollTo(list->RowAt(int32((int64(i) * 7919 + 500) % rows)));
      list->Invalidate();
      const auto start = Clock::now();
      window->UpdateIfNeeded();
      samples.push_back(Milliseconds(Clock::now() - start));
      window->Unlock();
      kit::HeadlessDisplay::WaitForIdle();
    }
    return Summarise(samples);
  };
  const Summary samePage = redraw(false);
  const Summary newPage = redraw(true);

  std::vector<double> keySamples;
  for (int i = 0; i < rounds; ++i) {
    const int before = list->draws.load();
    const auto start = Clock::now();
    kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
    while (list->draws.load() == before || window->HasPendingUpdate())
      std::this_thread::yield();
    keySamples.push_back(Milliseconds(Clock::now() - start));
    kit::HeadlessDisplay::WaitForIdle();
  }
  const Summary key = Summarise(keySamples);

  Report("redraw same page", samePage, 8);
  Report("redraw new page", newPage, 8);
  Report("down arrow", key, 16);

  if (argc > 3 && !kit::HeadlessDisplay::SavePNG(argv[3]))
    std::fprintf(stderr, "could not save %s\n", argv[3]);

  window->Lock();
  window->Quit();
  kit::HeadlessDisplay::Stop();
  return (samePage.median < 8 && newPage.median < 8 && key.median < 16) ? 0 : 1;
}
