// Drawing cost of a full-screen window on the headless display at 1920 × 1080: a full redraw,
// and the time from an injected key stroke until the window has handled it and the screen
// shows the result. Targets: full redraw under 8 ms, key to drawn under 16 ms.
//
// "Draw" figures time the window's own drawing (UpdateIfNeeded in the calling thread, the
// window locked); "ToScreen" figures run from the request until every looper is idle and the
// screen is composed (HeadlessDisplay::WaitForIdle, which adds a few tenths of a millisecond
// of polling).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;
constexpr int32 kRows = 100000;

// A text cell like the screens' labels: a view colour and one line of text.
class Label : public BView {
public:
  Label(BRect frame, const char* text, float size)
    : BView(frame, "label", B_FOLLOW_NONE, B_WILL_DRAW), fText(text)
  {
    SetViewColor(20, 200, 0, 0);
    SetFontSize(size);
  }
  void SetText(std::string text)
  {
    fText = std::move(text);
    Invalidate();
  }
  void Draw(BRect) override
  {
    SetHighColor(0, 0, 0);
    DrawString(fText.c_str(), BPoint(8, Bounds().Height() * 0.7f));
  }

private:
  std::string fText;
};

// Counts up on every digit key, so that each key stroke changes what is drawn.
class Counter : public Label {
public:
  using Label::Label;
  void KeyDown(const char* bytes, int32) override
  {
    ++fCount;
    SetText(std::string("Anzahl ") + bytes + " " + std::to_string(fCount));
  }

private:
  int fCount = 0;
};

BWindow* FullScreenWindow()
{
  auto* window = new BWindow(BRect(0, 0, kWidth - 1, kHeight - 1), "bench", B_NO_BORDER_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, B_NOT_MOVABLE);
  return window;
}

constexpr bigtime_t kViewsSettle = 5000000;  // HeadlessDisplay::WaitForIdle's own
constexpr bigtime_t kListSettle = 60000000;

// A headless screen with one full-screen window, which fill gives its views before it is shown;
// returns once the window has drawn (the long list takes a while the first time).
struct Screen {
  template <typename Fill>
  Screen(Fill fill, bigtime_t settleTimeout)
  {
    kit::HeadlessDisplay::Start(kWidth, kHeight);
    window = FullScreenWindow();
    fill(window);
    window->Show();
    kit::HeadlessDisplay::WaitForIdle(settleTimeout);
  }
  ~Screen()
  {
    if (window) {
      window->Lock();
      window->Quit();
    }
    kit::HeadlessDisplay::Stop();
  }
  BWindow* window = nullptr;
};

// The sales screen's shape: a border, a title row, a big area of lines, a sum row.
Counter* AddPlainViews(BWindow* window)
{
  auto* border = new BView(window->Bounds(), "border", B_FOLLOW_ALL_SIDES, 0);
  border->SetViewColor(20, 180, 0, 0);
  window->AddChild(border);
  border->AddChild(new Label(BRect(20, 20, 959, 99), "Ihr Einkauf vom", 30));
  border->AddChild(new Label(BRect(960, 20, 1899, 99), "20.12.2024 14:03", 30));
  for (int i = 0; i < 20; ++i) {
    const float top = 110 + i * 40.0f;
    border->AddChild(new Label(BRect(20, top, 299, top + 39), std::to_string(i + 1).c_str(), 30));
    border->AddChild(new Label(BRect(300, top, 1399, top + 39), "Apfelsaft naturtrüb 1 l", 30));
    border->AddChild(new Label(BRect(1400, top, 1899, top + 39), "12.50", 30));
  }
  auto* sum = new Counter(BRect(20, 950, 1899, 1059), "Summe = 0.00", 60);
  border->AddChild(sum);
  sum->MakeFocus(true);
  return sum;
}

BColumnListView* AddColumnList(BWindow* window)
{
  auto* list = new BColumnListView(window->Bounds(), "products", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE);
  BFont font(be_plain_font);
  font.SetSize(30);
  list->SetFont(&font, B_FONT_ALL);
  list->ShowScrollBar(false);
  auto* name = new BStringColumn("Produkt", 1200, 10, 1900, B_TRUNCATE_END);
  auto* stock = new BIntegerColumn("Vorrat", 300, 10, 1900);
  list->AddColumn(name, 0);
  list->AddColumn(new BStringColumn("Preis", 300, 10, 1900, B_TRUNCATE_END), 1);
  list->AddColumn(stock, 2);
  list->SetSortingEnabled(true);
  list->SetSortColumn(stock, false, true);
  for (int32 i = 0; i < kRows; ++i) {
    auto* row = new BRow();
    row->SetField(new BStringField(("Produkt Nummer " + std::to_string(i)).c_str()), 0);
    row->SetField(new BStringField("3.50"), 1);
    row->SetField(new BIntegerField((i * 7919) % 100003 - 500), 2);
    list->AddRow(row);
  }
  window->AddChild(list);
  list->MakeFocus(true);
  list->SetFocusRow(int32(0), true);
  return list;
}

void RedrawInWindow(benchmark::State& state, BWindow* window)
{
  for (auto _ : state) {
    window->Lock();
    window->ChildAt(0)->Invalidate();
    window->UpdateIfNeeded();
    window->Unlock();
  }
}

void RedrawToScreen(benchmark::State& state, BWindow* window)
{
  for (auto _ : state) {
    window->Lock();
    window->ChildAt(0)->Invalidate();
    window->Unlock();
    if (!kit::HeadlessDisplay::WaitForIdle())
      state.SkipWithError("the window did not settle");
  }
}

void KeyToScreen(benchmark::State& state, uint8 byte)
{
  for (auto _ : state) {
    if (byte == 0)
      kit::HeadlessDisplay::TypeText("4");
    else
      kit::HeadlessDisplay::PressKey(byte);
    if (!kit::HeadlessDisplay::WaitForIdle())
      state.SkipWithError("the window did not settle");
  }
}

void BM_PlainViews_Draw(benchmark::State& state)
{
  Screen screen(AddPlainViews, kViewsSettle);
  RedrawInWindow(state, screen.window);
}

void BM_PlainViews_RedrawToScreen(benchmark::State& state)
{
  Screen screen(AddPlainViews, kViewsSettle);
  RedrawToScreen(state, screen.window);
}

void BM_PlainViews_KeyToScreen(benchmark::State& state)
{
  Screen screen(AddPlainViews, kViewsSettle);
  KeyToScreen(state, 0);
}

void BM_ColumnList100k_Draw(benchmark::State& state)
{
  Screen screen(AddColumnList, kListSettle);
  RedrawInWindow(state, screen.window);
}

void BM_ColumnList100k_RedrawToScreen(benchmark::State& state)
{
  Screen screen(AddColumnList, kListSettle);
  RedrawToScreen(state, screen.window);
}

void BM_ColumnList100k_KeyToScreen(benchmark::State& state)
{
  Screen screen(AddColumnList, kListSettle);
  KeyToScreen(state, B_DOWN_ARROW);
}

}  // namespace

BENCHMARK(BM_PlainViews_Draw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainViews_RedrawToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainViews_KeyToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnList100k_Draw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnList100k_RedrawToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnList100k_KeyToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
