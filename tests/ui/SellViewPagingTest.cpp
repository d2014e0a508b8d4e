// Tests of paging through the baskets on the sales screen, with and without a basket list, and the
// trade time read from another thread while the window pages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/display/HeadlessDisplay.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/SellViewFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowLocker.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::HeadlessDisplay;

namespace {

class SellViewPagingTest : public SellViewTest {
protected:
  void SetUp() override
  {
    SellViewTest::SetUp();
    product_f* apple = records.Product("Apfel", 1);
    for (int32 i = 0; i < 3; ++i) {
      baskets[i] = records.Basket(LocalTime(2007, 1, 1 + i, 12, 0), BasketSaved::kYes);
      records.Line(baskets[i], apple, uint32(i + 1));
    }
  }

  basket_f* baskets[3] = {};
};

TEST_F(SellViewPagingTest, FromANewBasketBackAndForth)
{
  Locked([&] { view->ShowNewBasket(); });
  ASSERT_EQ(Current(), nullptr);

  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[2]);
  EXPECT_EQ(Date(), "3.1.2007 12:00");
  EXPECT_EQ(RowTexts().at(0).at(0), "3");
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[1]);
  EXPECT_EQ(RowTexts().at(0).at(0), "2");
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), baskets[2]);
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr) << "after the last basket comes a new one";
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Date(), "10.1.2008 22:20");
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));

  // A new basket stays new; its title follows the clock.
  clock.Set(kClock + 120);
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Date(), "10.1.2008 22:22");
}

TEST_F(SellViewPagingTest, PreviousOnTheFirstBasketChangesNothing)
{
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(baskets[0], baskets[0]->serial)); });
  const auto rows = RowTexts();
  const std::string date = Date();
  clock.Set(kClock + 3600);
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[0]);
  EXPECT_EQ(RowTexts(), rows);
  EXPECT_EQ(Date(), date);
  EXPECT_EQ(Sum(), "1.00");
}

// Before the first basket held, the screen asks the application object for an older one when
// the guard says the store has some; the answer comes before the call returns (here: none).
TEST_F(SellViewPagingTest, BeforeTheFirstBasketHeldItAsksForAnOlderOne)
{
  const auto asked = [&] { return sent->WithCode(LOAD_OLDER_BASKET).size(); };
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(baskets[0], baskets[0]->serial)); });
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(asked(), 0u) << "nothing older is stored";

  {
    BAutolock lock(records.guard.Lock());
    records.guard.SetOlderBasketsStored(true);
  }
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(Current(), baskets[0]) << "no basket came";
  EXPECT_EQ(Sum(), "1.00");

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(baskets[1], baskets[1]->serial)); });
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[0]);
  EXPECT_EQ(asked(), 1u) << "a basket held before the current one needs no question";

  // Waiting for the application thread with the records lock held could stop it for good.
  Locked([&] {
    BAutolock lock(records.guard.Lock());
    view->ShowPrevBasket();
  });
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(Current(), baskets[0]);
}

TEST_F(SellViewTest, PagingAnEmptyBasketList)
{
  Locked([&] { view->ShowNewBasket(); });
  clock.Set(kClock + 3600);
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Date(), "10.1.2008 22:20") << "previous does nothing";
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Date(), "10.1.2008 23:20") << "next shows a new basket";
}

TEST_F(SellViewTest, InitTradeTimeFromTheApplicationThreadWhileTheWindowPages)
{
  product_f* apple = records.Product("Apfel", 1);
  std::atomic<bool> done{false};
  std::atomic<int> badTimes{0};

  // The application thread keeps creating and deleting baskets and asks for the trade time,
  // sometimes with the records lock held, as it does when it opens the product editor.
  std::thread application([&] {
    std::vector<basket_f*> live;
    for (int32 i = 0; i < 300; ++i) {
      basket_f* basket = records.Basket(100000 + i, BasketSaved::kNo);
      records.Line(basket, apple, 1);
      live.push_back(basket);
      if (live.size() > 3) {
        records.DropBasket(live.front());
        live.erase(live.begin());
      }
      int32 time;
      if (i % 2) {
        BAutolock lock(records.guard.Lock());
        time = view->InitTradeTime();
      } else {
        time = view->InitTradeTime();
      }
      if (time != int64(kClock) && (time < 100000 || time > 100000 + i))
        ++badTimes;
    }
    done = true;
  });
  while (!done) {
    Locked([&] {
      view->ShowPrevBasket();
      view->ShowPrevBasket();
      view->UpdateCurrentBasket();
      view->ShowNextBasket();
    });
  }
  application.join();
  EXPECT_EQ(badTimes.load(), 0);
}

}  // namespace
