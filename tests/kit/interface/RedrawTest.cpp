// What a window redraws after a change, counted through the headless display: pixels written
// while drawing and pixels composed into the screen, against the area that changed.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"

namespace {

using kit::HeadlessDisplay;

double Area(BRect r)
{
  return double(r.Width() + 1) * double(r.Height() + 1);
}

bool SameColor(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class RedrawTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    window = new BWindow(BRect(0, 0, 399, 299), "redraw", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  }
  void TearDown() override
  {
    window->Lock();
    window->Quit();
  }
  void ShowAndSettle()
  {
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  // The pixels drawn and composed while `change` runs in the window and the window redraws.
  template <typename Change>
  std::pair<double, double> Cost(Change change)
  {
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    const uint64 drawn = HeadlessDisplay::DrawnPixels(), composed = HeadlessDisplay::ComposedPixels();
    Locked(window, change);
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    return {double(HeadlessDisplay::DrawnPixels() - drawn), double(HeadlessDisplay::ComposedPixels() - composed)};
  }

  kit::HeadlessDisplayScope display{400, 300};
  Watchdog watchdog{std::chrono::seconds(30), "redraw test"};
  BWindow* window = nullptr;
};

struct NestingCase {
  int depth;
  enum class Inner { kColoured, kHidden, kTransparent } inner;
};

// A case by its depth and its innermost view, as in "Depth3Hidden".
std::string NameOf(const NestingCase& c)
{
  const char* inner = c.inner == NestingCase::Inner::kColoured ? "Coloured"
                      : c.inner == NestingCase::Inner::kHidden ? "Hidden"
                                                               : "Transparent";
  return "Depth" + std::to_string(c.depth) + inner;
}

void PrintTo(const NestingCase& c, std::ostream* os)
{
  *os << NameOf(c);
}

class NestedViewsTest : public RedrawTest, public ::testing::WithParamInterface<NestingCase> {};

// Views nested at the same place: the innermost area is filled once, by the view that shows
// there, not once per level.
TEST_P(NestedViewsTest, TheAreaIsFilledOnceByTheViewThatShows)
{
  const NestingCase c = GetParam();
  const BRect frame(50, 40, 249, 139);
  std::vector<BView*> views;
  BView* parent = nullptr;
  for (int level = 0; level < c.depth; ++level) {
    auto* view = new BView(level == 0 ? frame : BRect(0, 0, frame.Width(), frame.Height()), "level", B_FOLLOW_NONE, 0);
    view->SetViewColor(uint8(40 * level), 100, 200);
    if (parent)
      parent->AddChild(view);
    else
      window->AddChild(view);
    views.push_back(view);
    parent = view;
  }
  BView* inner = views.back();
  if (c.inner == NestingCase::Inner::kHidden)
    inner->Hide();
  if (c.inner == NestingCase::Inner::kTransparent)
    inner->SetViewColor(B_TRANSPARENT_COLOR);
  ShowAndSettle();

  // What shows is the innermost view that paints: the innermost, or the one around it.
  BView* shown = c.inner == NestingCase::Inner::kColoured ? inner : views[views.size() - 2];
  const auto [drawn, composed] = Cost([&] { shown->Invalidate(); });
  EXPECT_EQ(drawn, Area(frame)) << "depth " << c.depth;
  EXPECT_EQ(composed, Area(frame));
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(BPoint(60, 50)), shown->ViewColor()));
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(BPoint(249, 139)), shown->ViewColor()));
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedViewsTest,
                         ::testing::Values(NestingCase{1, NestingCase::Inner::kColoured},
                                           NestingCase{2, NestingCase::Inner::kColoured},
                                           NestingCase{5, NestingCase::Inner::kColoured},
                                           NestingCase{3, NestingCase::Inner::kHidden},
                                           NestingCase{3, NestingCase::Inner::kTransparent}),
                         [](const auto& info) { return NameOf(info.param); });

// Two small changes at opposite corners redraw two small areas, not the window between them;
// a change inside an area already waiting adds nothing.
TEST_F(RedrawTest, DistantChangesRedrawApart)
{
  auto* view = new BView(window->Bounds(), "all", B_FOLLOW_ALL_SIDES, 0);
  view->SetViewColor(10, 20, 30);
  window->AddChild(view);
  ShowAndSettle();

  const BRect a(0, 0, 9, 9), b(390, 290, 399, 299);
  const auto [drawn, composed] = Cost([&] {
    view->Invalidate(a);
    view->Invalidate(b);
    view->Invalidate(BRect(2, 2, 5, 5));
  });
  EXPECT_EQ(drawn, Area(a) + Area(b));
  EXPECT_EQ(composed, Area(a) + Area(b));

  // Many scattered changes still end in a bounded list of areas that covers them all.
  const auto [many, manyComposed] = Cost([&] {
    for (int i = 0; i < 40; ++i)
      view->Invalidate(BRect(float(i * 9), float(i * 7), float(i * 9 + 3), float(i * 7 + 3)));
    view->SetViewColor(200, 20, 30);
  });
  EXPECT_GE(many, Area(window->Bounds()));
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(BPoint(399, 0)), make_color(200, 20, 30)));
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(BPoint(0, 299)), make_color(200, 20, 30)));
  (void)manyComposed;
}

// A list row whose fields change redraws those cells only; setting what a field holds already
// redraws nothing.
class ListCellsTest : public RedrawTest {
protected:
  void SetUp() override
  {
    RedrawTest::SetUp();
    list = new BColumnListView(window->Bounds(), "list", B_FOLLOW_ALL_SIDES, 0, B_NO_BORDER, false);
    list->ShowScrollBar(false);
    list->AddColumn(new BStringColumn("Name", 200, 10, 400, B_TRUNCATE_END), 0);
    list->AddColumn(new BStringColumn("Preis", 100, 10, 400, B_TRUNCATE_END), 1);
    list->AddColumn(new BIntegerColumn("Vorrat", 100, 10, 400), 2);
    for (int i = 0; i < 5; ++i) {
      auto* row = new BRow();
      row->SetField(new BStringField(("Ware " + std::to_string(i)).c_str()), 0);
      row->SetField(new BStringField("1.00"), 1);
      row->SetField(new BIntegerField(i), 2);
      list->AddRow(row);
    }
    window->AddChild(list);
    ShowAndSettle();
  }

  BRect Cell(int32 row, int32 column)
  {
    const BRect r = list->RowRect(row);
    float left = r.left;
    for (int32 c = 0; c < column; ++c)
      left += list->ColumnAt(c)->Width();
    return BRect(left, r.top, left + list->ColumnAt(column)->Width() - 1, r.bottom);
  }

  BColumnListView* list = nullptr;
};

TEST_F(ListCellsTest, AnUpdatedRowRedrawsTheCellsThatChanged)
{
  struct Case {
    const char* what;
    const char* name;   // null: left alone
    const char* price;  // null: left alone
    int32 stock;        // negative: left alone
    std::vector<int32> cells;
  };
  const Case cases[] = {
    {"the price", nullptr, "2.00", -1, {1}},
    {"name and stock", "Brot", nullptr, 7, {0, 2}},
    {"the same values again", "Brot", "2.00", 7, {}},
    {"nothing", nullptr, nullptr, -1, {}},
  };
  for (const Case& c : cases) {
    BRow* row = Locked(window, [&] { return list->RowAt(2); });
    const auto [drawn, composed] = Cost([&] {
      if (c.name)
        static_cast<BStringField*>(row->GetField(0))->SetString(c.name);
      if (c.price)
        static_cast<BStringField*>(row->GetField(1))->SetString(c.price);
      if (c.stock >= 0)
        static_cast<BIntegerField*>(row->GetField(2))->SetValue(c.stock);
      list->UpdateRow(row);
    });
    double cells = 0;
    for (int32 column : c.cells)
      cells += Locked(window, [&] { return Area(Cell(2, column)); });
    EXPECT_EQ(composed, cells) << c.what;
    EXPECT_GE(drawn, cells) << c.what;
    EXPECT_LE(drawn, 2 * cells) << c.what;
  }
  const std::string shown = Locked(window, [&] {
    return std::string(static_cast<BStringField*>(list->RowAt(2)->GetField(0))->String());
  });
  EXPECT_EQ(shown, "Brot");
}

}  // namespace
