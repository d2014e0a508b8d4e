// Tests of the product overview's rows: the page and table, their order by stock, copies of the
// records, sorting, withdrawn products, records the guard no longer holds, and the table's inset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "app/WindowSide.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Font.h"
#include "kit/interface/Window.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/Price.h"
#include "tests/support/ProductViewFixture.h"
#include "tests/support/SameColor.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/ProductView.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using product_table::NAME_COLUMN;
using product_table::PRIZE_COLUMN;
using product_table::SUPPLIES_COLUMN;

namespace {

// Checks how the product overview turns announced records into table rows. The fixture makes
// records, sends them to the window as ADD_PRODUCT or UPDATE_PRODUCT and waits for idle; the tests
// then read the rows and the withdrawn products back under the window's lock. The records are
// shared with the page, so a test changes a listed one under the guard's lock, and the table
// follows at the next announcement. The remaining tests look at the table's build, its sorting by
// a clicked title and its frame after a resize.
TEST_F(ProductViewTest, BuildsThePageAndTheTable)
{
  // The view belongs to the window's thread, so the whole inspection runs under the window's lock.
  // A failed ASSERT in here leaves the lambda, not the test function.
  Locked([&] {
    ProductView* view = View();
    EXPECT_STREQ(view->Name(), "productview");
    EXPECT_EQ(view->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    // The mask limits the comparison to these two flags; further flags on the view do not fail the
    // test.
    EXPECT_EQ(view->Flags() & (B_WILL_DRAW | B_FRAME_EVENTS), uint32(B_WILL_DRAW | B_FRAME_EVENTS));
    EXPECT_TRUE(SameColor(view->ViewColor(), kBorderColor));
    ASSERT_EQ(view->CountChildren(), 1);

    BColumnListView* list = view->productList;
    EXPECT_EQ(view->ChildAt(0), list);
    EXPECT_STREQ(list->Name(), "product list");
    EXPECT_EQ(list->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    // The page spans 0..1023 by 0..767, so the table starts out at (20, 30, 1003, 737). These
    // fixed insets hold until the first resize.
    EXPECT_EQ(list->Frame(), BRect(20, 30, kScreenWidth - 1 - 20, kScreenHeight - 1 - 30));

    struct ColumnCase {
      const char* title;
      float width, maxWidth;
      int32 field;
    };
    // Listed in display order. The field number is what ties a column to a field of the row, so it
    // is compared apart from the position.
    const ColumnCase columns[] = {{"Produkt", 650, 800, NAME_COLUMN},
                                  {"Preis", 140, 500, PRIZE_COLUMN},
                                  {"Vorrat", 140, 500, SUPPLIES_COLUMN}};
    // An ASSERT, because the loop below asks for exactly these three positions.
    ASSERT_EQ(list->CountColumns(), 3);
    for (int32 i = 0; i < 3; ++i) {
      SCOPED_TRACE(columns[i].title);
      auto* column = dynamic_cast<BTitledColumn*>(list->ColumnAt(i));
      ASSERT_NE(column, nullptr);
      EXPECT_STREQ(column->Title(), columns[i].title);
      EXPECT_EQ(column->Width(), columns[i].width);
      EXPECT_EQ(column->MinWidth(), 15);
      EXPECT_EQ(column->MaxWidth(), columns[i].maxWidth);
      EXPECT_EQ(column->Alignment(), B_ALIGN_LEFT);
      EXPECT_EQ(column->LogicalFieldNum(), columns[i].field);
    }
    EXPECT_NE(dynamic_cast<BStringColumn*>(list->ColumnAt(0)), nullptr);
    EXPECT_EQ(dynamic_cast<BStringColumn*>(list->ColumnAt(1))->Truncation(), 255u);
    // An integer column compares numbers, which the order by stock depends on; the price column
    // above holds text.
    EXPECT_NE(dynamic_cast<BIntegerColumn*>(list->ColumnAt(2)), nullptr);

    EXPECT_TRUE(list->SortingEnabled());
    EXPECT_EQ(list->ListFont().Size(), FONT_SIZE);
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_BACKGROUND), kSavedColor));
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_SELECTION), kBorderColor));
    EXPECT_EQ(list->SelectionMode(), B_SINGLE_SELECTION_LIST);
    ASSERT_NE(list->InvocationMessage(), nullptr);
    EXPECT_EQ(list->InvocationMessage()->what, PRODUCT_INVOKED);
    EXPECT_TRUE(list->InvocationMessage()->IsEmpty());
    EXPECT_EQ(list->CountRows(), 0);
    // No scroll bars: the rows take the table's whole width and height.
    EXPECT_EQ(list->DataRect().right, list->Bounds().right);
    EXPECT_EQ(list->DataRect().bottom, list->Bounds().bottom);
  });
}

// Announced as 5, -2, 12, so the order of arrival is not the expected one. Sorting the stock as
// text would fail too, as "12" comes before "5".
TEST_F(ProductViewTest, RowsFollowTheStockLowestFirstAndMoveWhenItChanges)
{
  product_f* five = records.Product("Brot", "4002", 1.25f, 5);
  product_f* minus = records.Product("Apfel", "4001", 3, -2);
  product_f* twelve = records.Product("Chips", "4003", 2.5f, 12);
  for (product_f* p : {five, minus, twelve})
    Announce(ADD_PRODUCT, p);

  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Apfel", "3.00", -2, minus},
                                          {"Brot", "1.25", 5, five},
                                          {"Chips", "2.50", 12, twelve}}));

  {
    // The block ends before Announce, which waits for the window's thread. Holding the guard's
    // lock during that wait would block the window at the first step that needs it.
    BAutolock lock(records.guard.Lock());
    // From 12 to 1: the row has to move from the last place to between -2 and 5.
    twelve->supplies = 1;
    twelve->name = "Kartoffelchips";
    twelve->prize = Price(9.5);
  }
  Announce(UPDATE_PRODUCT, twelve);
  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Apfel", "3.00", -2, minus},
                                          {"Kartoffelchips", "9.50", 1, twelve},
                                          {"Brot", "1.25", 5, five}}));
  EXPECT_TRUE(Invalid().empty());
}

TEST_F(ProductViewTest, RowsHoldCopiesSoARecordChangedInPlaceShowsOnlyAfterUpdate)
{
  product_f* product = records.Product("Brot", "4002", 1.25f, 5);
  Announce(ADD_PRODUCT, product);
  {
    BAutolock lock(records.guard.Lock());
    product->name = "Semmel";
    product->supplies = 50;
  }
  // Forces a redraw without an announcement, to show that drawing alone does not fetch the changed
  // record.
  Locked([&] { View()->productList->Invalidate(); });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  // The address is still the record's, but name and stock are the values copied at ADD_PRODUCT.
  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Brot", "1.25", 5, product}}));
  Announce(UPDATE_PRODUCT, product);
  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Semmel", "1.25", 50, product}}));
}

// As text "10.00" < "3.00" < "9.50", since '1' < '3' < '9'. By number it would be 3.00, 9.50,
// 10.00, and by stock 9.50, 3.00, 10.00, so the expected order fits neither.
TEST_F(ProductViewTest, SortingByThePriceColumnComparesText)
{
  product_f* ten = records.Product("Wein", "1", 10, 3);
  product_f* nine = records.Product("Sekt", "2", 9.5f, 1);
  product_f* three = records.Product("Brot", "3", 3, 2);
  for (product_f* p : {ten, nine, three})
    Announce(ADD_PRODUCT, p);

  // A click on the title "Preis" (the second column, after the 650 wide first one).
  const BPoint title = Locked([&] {
    BColumnListView* list = View()->productList;
    const BRect titles = list->TitleRect();
    // 70 is half of the 140 wide price column, so the click lands in its middle, away from the
    // edges.
    return list->ConvertToScreen(BPoint(titles.left + 650 + 70, (titles.top + titles.bottom) / 2));
  });
  HeadlessDisplay::Click(title);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());

  std::vector<std::string> prizes;
  for (const RowText& row : Rows())
    prizes.push_back(row.prize);
  EXPECT_EQ(prizes, (std::vector<std::string>{"10.00", "3.00", "9.50"}));
}

TEST_F(ProductViewTest, WithdrawnProductsHaveNoRowUntilTheyAreBackOnSale)
{
  product_f* shown = records.Product("Brot", "4002", 1.25f, 5);
  product_f* withdrawn = records.Product("Wein", "4009", 3, 1, false);
  // Held by the guard but not announced with ADD_PRODUCT, so the page has neither a row nor a
  // withdrawn entry for it.
  product_f* stranger = records.Product("Fremd", "9999", 1, 1);
  Announce(ADD_PRODUCT, shown);
  Announce(ADD_PRODUCT, withdrawn);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Invalid(), (std::vector<const product_f*>{withdrawn}));

  struct Step {
    const char* what;
    product_f* product;
    bool valid;  // set on the record before UPDATE_PRODUCT
    std::vector<const product_f*> rows;
    std::vector<const product_f*> invalid;
  };
  // The steps build on each other: each starts from the rows and withdrawn products the one before
  // left, so they cannot be reordered. The withdrawn products are expected in the order in which
  // they were withdrawn.
  const Step steps[] = {
    {"a shown product withdrawn loses its row", shown, false, {}, {withdrawn, shown}},
    {"withdrawn again, nothing changes", shown, false, {}, {withdrawn, shown}},
    {"back on sale, a row again", withdrawn, true, {withdrawn}, {shown}},
    {"a shown product stored again keeps its one row", withdrawn, true, {withdrawn}, {shown}},
    {"a product the page never got is ignored", stranger, true, {withdrawn}, {shown}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    {
      BAutolock lock(records.guard.Lock());
      step.product->valid = step.valid;
    }
    Announce(UPDATE_PRODUCT, step.product);
    std::vector<const product_f*> rows;
    for (const RowText& row : Rows())
      rows.push_back(row.product);
    EXPECT_EQ(rows, step.rows);
    EXPECT_EQ(Invalid(), step.invalid);
  }
}

TEST_F(ProductViewTest, PairsTheGuardDoesNotHoldAreNotFollowed)
{
  // Lives on this function's stack. Announce returns after the window has gone idle, so the
  // address is still good while the message is handled.
  product_f loose;  // never tracked: not one of the application object's records
  loose.name = "lose";
  product_f* milk = records.Product("Milch", "4001", 1.2f, 3);
  product_f* bread = records.Product("Brot", "4002", 2.0f, 5);
  struct Case {
    const char* what;
    product_f* product;
    uint64 serial;
  };
  // A held product's pointer with a serial not its own is what a pointer kept from a record
  // gone since looks like once another has taken its address.
  const Case cases[] = {
    {"never tracked", &loose, loose.serial},
    {"held, another record's serial", milk, bread->serial},
    {"held, no record's serial", milk, 0},
  };
  // Both messages are sent for each pair: the first must not create a row, and the second must not
  // bring one in by another way.
  for (const Case& c : cases) {
    Announce(ADD_PRODUCT, c.product, c.serial);
    Announce(UPDATE_PRODUCT, c.product, c.serial);
    EXPECT_TRUE(Rows().empty()) << c.what;
    EXPECT_TRUE(Invalid().empty()) << c.what;
  }

  // Once listed, the row is rewritten only for the product's own pair.
  Announce(ADD_PRODUCT, milk);
  {
    BAutolock lock(records.guard.Lock());
    milk->supplies = 9;
  }
  // The right address with the wrong serial: the row must stay at 3 although the record already
  // says 9.
  Announce(UPDATE_PRODUCT, milk, bread->serial);
  EXPECT_EQ(Supplies(), std::vector<int32>{3});
  Announce(UPDATE_PRODUCT, milk);
  EXPECT_EQ(Supplies(), std::vector<int32>{9});
}

TEST_F(ProductViewTest, ResizingInsetsTheTableByAnEightiethOfThePage)
{
  Locked([&] {
    window->ResizeTo(799, 599);  // the page follows the window and gets FrameResized
    // 799 / 80 = 9.9875 and 599 / 80 = 7.4875, so the table becomes 779.025 wide and 584.025 high.
    const BRect expected(799.0f / 80, 599.0f / 80, 799 - 799.0f / 80, 599 - 599.0f / 80);
    const BRect table = View()->productList->Frame();
    // The insets are fractions, so the values are compared with float tolerance rather than as
    // whole rectangles.
    EXPECT_FLOAT_EQ(table.left, expected.left);
    EXPECT_FLOAT_EQ(table.top, expected.top);
    EXPECT_FLOAT_EQ(table.Width(), expected.Width());
    EXPECT_FLOAT_EQ(table.Height(), expected.Height());
  });
}

}  // namespace
