// Whole-till tests of the mouse wheel: the overview and the sale list scroll by rows, the menu stays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "tests/support/TestClock.h"
#include "tests/support/WholeTill.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/ProductView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

// The whole till worked with the mouse wheel: the product overview and the sale list scroll by
// whole rows under the pointer, and the main menu, short enough to be seen whole, stays.

using kit::HeadlessDisplay;

namespace {

std::vector<StoredProduct> ManyProducts()
{
  std::vector<StoredProduct> products;
  for (int32 i = 0; i < 40; ++i)
    products.push_back({i + 1, "Ware " + std::to_string(i + 1), std::to_string(5000 + i), 1.0f + float(i), 10 + i});
  return products;
}

class WheelTest : public ::testing::Test {
protected:
  // Turns the wheel over the middle of a list; its offset afterwards in rows.
  float RowsScrolledAfter(WholeTill& till, BColumnListView* list, float notches)
  {
    BPoint middle;
    till.WithWindow([&](MainWindow&) {
      const BRect frame = HeadlessDisplay::ViewFrame(list);
      middle = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    });
    HeadlessDisplay::Wheel(middle, notches);
    till.Idle();
    float rows = 0;
    till.WithWindow([&](MainWindow&) { rows = list->ScrollOffsetY() / list->RowHeight(); });
    return rows;
  }

  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{1200000000};
};

TEST_F(WheelTest, TheOverviewAndTheSaleListScrollByWholeRowsTheMenuStays)
{
  WholeTillDirectory dir(ManyProducts());
  WholeTill till(dir.Path());

  // The sale list, with 20 lines: more than it shows.
  for (int32 i = 0; i < 20; ++i)
    till.Scan(std::to_string(5000 + i));
  ASSERT_EQ(till.SaleRows().size(), 20u);
  BColumnListView* saleList = till.Window()->SalesScreen().SaleList();
  const float atEnd = RowsScrolledAfter(till, saleList, 0);  // the newest line is in view
  EXPECT_GT(atEnd, 0);
  EXPECT_EQ(RowsScrolledAfter(till, saleList, -1), atEnd - 3);
  EXPECT_EQ(RowsScrolledAfter(till, saleList, -100), 0);
  EXPECT_EQ(RowsScrolledAfter(till, saleList, 1), 3);
  till.Press(B_ESCAPE);

  // The main menu: all of it is in view, the wheel changes nothing.
  till.Press(B_ESCAPE);
  ASSERT_EQ(till.Page(), STACK_MAIN_VIEW);
  float menuTop = -1;
  BPoint menuMiddle;
  till.WithWindow([&](MainWindow& window) {
    const BRect frame = HeadlessDisplay::ViewFrame(window.MainMenu()->listView);
    menuMiddle = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  });
  HeadlessDisplay::Wheel(menuMiddle, 2);
  till.Idle();
  till.WithWindow([&](MainWindow& window) { menuTop = window.MainMenu()->listView->Bounds().top; });
  EXPECT_EQ(menuTop, 0);
  EXPECT_EQ(till.MenuSelection(), -1) << "the wheel chooses nothing";

  // The product overview: 40 rows.
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  BColumnListView* overview = till.Window()->Products()->productList;
  EXPECT_EQ(RowsScrolledAfter(till, overview, 1), 3);
  EXPECT_EQ(RowsScrolledAfter(till, overview, 2), 9);
  EXPECT_EQ(RowsScrolledAfter(till, overview, -1), 6);
  EXPECT_EQ(till.ProductRows().size(), 40u);
  EXPECT_EQ(till.Page(), STACK_PRODUCT_VIEW);
}

}  // namespace
