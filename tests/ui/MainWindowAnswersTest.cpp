// Tests of the application object's answers at the main window: each reaches its screen, one for a
// deleted line is ignored, and a burst of them rebuilds the sale once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProductView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

TEST_F(MainWindowTest, TheApplicationsAnswersReachTheirScreens)
{
  product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
  product_f* hidden = records.Product("Wein", "4009", 3.0f, 1, false);
  basket_f* basket = records.Basket(1134979500, BasketSaved::kYes);
  trade_info* line = records.Line(basket, apple, 2);

  // While the main menu is shown, as at any other time.
  ToMainMenu();
  Answer(Pointing(ADD_PRODUCT, "product", apple));
  Answer(Pointing(ADD_PRODUCT, "product", hidden));
  ProductView* products = window->Products();
  EXPECT_EQ(Locked([&] { return products->Table()->CountRows(); }), 1);
  EXPECT_EQ(Locked([&] { return products->InvalidProducts().size(); }), 1u);

  Choose(0);
  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  ASSERT_EQ(Now().current, basket);
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"2"});

  {
    BAutolock lock(records.guard.Lock());
    line->trade->number = 4;
    basket->sum = Money::FromCents(1000);
  }
  Answer(Pointing(UPDATE_TRADE, "tradeinfo", line));
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"4"});
  EXPECT_STREQ(Locked([&] { return std::string(window->SalesScreen().SumText()); }).c_str(), "10.00");

  // A product stored again: its row is rewritten and the basket on display rebuilt.
  {
    BAutolock lock(records.guard.Lock());
    apple->supplies = 6;
    line->trade->number = 5;
  }
  Answer(Pointing(UPDATE_PRODUCT, "product", apple));
  EXPECT_EQ(Locked([&] {
              return static_cast<BIntegerField*>(products->Table()->RowAt(0)->GetField(product_table::SUPPLIES_COLUMN))
                ->Value();
            }),
            6);
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"5"});

  {
    BAutolock lock(records.guard.Lock());
    line->trade->number = 1;
  }
  Answer(BMessage(UPDATE_BASKET));
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"1"});

  // A new line of the basket on display.
  product_f* bread = records.Product("Brot", "4002", 1.25f, 5);
  Answer(Pointing(ADD_TRADE, "tradeinfo", records.Line(basket, bread, 3)));
  EXPECT_EQ(RowCounts(), (std::vector<std::string>{"1", "3"}));

  // Answers without their pointer are dropped.
  for (uint32 code : {ADD_PRODUCT, UPDATE_PRODUCT, ADD_TRADE, UPDATE_TRADE})
    Answer(BMessage(code));
  EXPECT_EQ(RowCounts(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Locked([&] { return products->Table()->CountRows(); }), 1);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MainWindowTest, AnAnswerForALineThatASaveDeletedIsIgnored)
{
  basket_f* basket = PageBackToApples(BasketSaved::kYes);
  ASSERT_EQ(Now().current, basket);

  // A line the guard no longer holds, as after a save deleted it.
  trade_f trade;
  trade_info gone{&trade, records.products.front().get(), basket, TRADE_STATE_NONE, 0};
  Answer(Pointing(UPDATE_TRADE, "tradeinfo", &gone));
  Answer(Pointing(ADD_TRADE, "tradeinfo", &gone));
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"2"});
}

// A save answers with one UPDATE_PRODUCT per line. The sale on display is rebuilt once for the
// burst, not once per answer: counted in rows added to the sale list, so that a 2,000-line sale
// does not rebuild 2,000 × 2,000 rows before its thank-you.
TEST_F(MainWindowTest, ABurstOfProductAnswersRebuildsTheSaleOnce)
{
  bool first = true;
  for (int32 lines : {20, 2000}) {
    basket_f* basket = records.Basket(1134979500 + lines, BasketSaved::kYes);
    std::vector<product_f*> products;
    for (int32 i = 0; i < lines; ++i) {
      products.push_back(records.Product("Ware", std::to_string(5000 + i).c_str(), 1.0f, 10));
      records.Line(basket, products.back(), 1);
    }
    HeadlessDisplay::PressKey(first ? B_LEFT_ARROW : B_RIGHT_ARROW);
    first = false;
    ASSERT_EQ(Now().current, basket);
    ASSERT_EQ(RowCounts().size(), size_t(lines));

    const uint64 before = Locked([&] {
      for (product_f* product : products) {
        BMessage update = Pointing(UPDATE_PRODUCT, "product", product);
        window->PostMessage(&update);
      }
      return window->SalesScreen().SaleList()->RowsAddedCount();
    });
    ASSERT_TRUE(Idle());
    const uint64 added = Locked([&] { return window->SalesScreen().SaleList()->RowsAddedCount(); }) - before;
    EXPECT_GE(added, uint64(lines)) << "the sale is shown afresh";
    EXPECT_LE(added, uint64(2 * lines)) << lines << " lines";
    EXPECT_EQ(RowCounts().size(), size_t(lines));
    EXPECT_EQ(Now().current, basket);
  }
}

}  // namespace
