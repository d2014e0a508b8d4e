// The product overview while it is hidden: announcements wait, and rows are made only when the
// page is shown or its table is looked at, in the order the announcements came.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Window.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "ui/ProductView.h"
#include "ui/Theme.h"

namespace {

using kit::HeadlessDisplay;

class ProductViewWaitingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    window = new BWindow(BRect(0, 0, 799, 599), "till", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    view = new ProductView(window->Bounds(), records.guard);
    window->AddChild(view);
    view->Hide();
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  void TearDown() override
  {
    window->Lock();
    window->Quit();
  }

  // Name and stock of every row, in table order, as the table shows them once made.
  std::vector<std::string> Rows()
  {
    return Locked(window, [&] {
      std::vector<std::string> rows;
      BColumnListView* table = view->Table();
      for (int32 i = 0; BRow* row = table->RowAt(i); ++i)
        rows.push_back(std::string(static_cast<BStringField*>(row->GetField(product_table::NAME_COLUMN))->String()) +
                       " " +
                       std::to_string(static_cast<BIntegerField*>(row->GetField(product_table::SUPPLIES_COLUMN))->Value()));
      return rows;
    });
  }

  int32 RowsMade() { return Locked(window, [&] { return view->productList->CountRows(); }); }

  kit::HeadlessDisplayScope display{800, 600};
  Watchdog watchdog{std::chrono::seconds(30), "product overview waiting test"};
  HeldRecords records;  // outlives the window
  BWindow* window = nullptr;
  ProductView* view = nullptr;
};

TEST_F(ProductViewWaitingTest, AHiddenPageMakesItsRowsWhenShown)
{
  std::vector<RecordRef<product_f>> announced;
  for (int i = 0; i < 1000; ++i) {
    product_f* product = records.Product(("Ware " + std::to_string(i)).c_str(), std::to_string(i).c_str(), 1.0, i);
    announced.push_back(RecordRef(product));
  }
  product_f* first = announced[0].Address();
  Locked(window, [&] {
    view->AddProducts(announced);
    // Stored again while waiting: the update is taken after the add, and reads the record then.
    {
      BAutolock lock(records.guard.Lock());
      first->supplies = 5000;
    }
    view->UpdateProduct(RecordRef<product_f>(first, first->serial));
  });
  EXPECT_EQ(RowsMade(), 0) << "no row is made while the page is hidden";

  Locked(window, [&] { view->Show(); });
  EXPECT_EQ(RowsMade(), 1000);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 1000u);
  EXPECT_EQ(rows.front(), "Ware 1 1") << "lowest stock first";
  EXPECT_EQ(rows.back(), "Ware 0 5000") << "the update moved the first product to the end";
}

TEST_F(ProductViewWaitingTest, WaitingAnnouncementsAreVettedWhenTaken)
{
  product_f* kept = records.Product("Brot", "4002", 1.25, 5);
  product_f* withdrawn = records.Product("Wein", "4009", 3.0, 1, false);
  const uint64 stale = kept->serial + 1000;  // a serial the guard does not hold with this address
  Locked(window, [&] {
    view->AddProduct(RecordRef<product_f>(kept, stale));
    view->AddProduct(RecordRef<product_f>(kept, kept->serial));
    view->AddProduct(RecordRef<product_f>(withdrawn, withdrawn->serial));
  });
  EXPECT_EQ(RowsMade(), 0);
  // Looking at the table makes the rows, also while the page stays hidden.
  EXPECT_EQ(Rows(), std::vector<std::string>{"Brot 5"});
  EXPECT_EQ(Locked(window, [&] { return view->InvalidProducts().size(); }), 1u);
}

}  // namespace
