// Tests of the sales history: paging back through every stored basket, new sales and damaged pages.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Records.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/FakeWindowSide.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"

namespace {

using namespace history_fixture;

// The application object is driven from the test thread, which is its thread here (no loop
// runs); reading an older basket is the call LOAD_OLDER_BASKET makes.
class Till {
public:
  Till(const std::string& programDir, int32 recentTrades)
  {
    StartupOptions options;
    options.programDirectory = programDir;
    options.recentTrades = recentTrades;
    app = std::make_unique<TradeApp>(kAppSignature, std::make_unique<FakeWindowSide>(window), options);
  }

  int32 Held() const { return app->BasketsList().CountItems(); }
  // Pages back until the basket of this trade time is held; false if it never is.
  bool HoldBasket(int32 tradeTime)
  {
    while (app->FindBasket(tradeTime) == nullptr) {
      const ResultOf<OlderBasket> older = app->LoadOlderBasket();
      if (!older || older.Value() != OlderBasket::kLoaded)
        return false;
    }
    return true;
  }
  // Reads every older basket, checking that each read puts exactly one basket in front.
  void LoadAll()
  {
    for (;;) {
      const int32 before = Held();
      const void* front = app->BasketsList().FirstItem();
      const ResultOf<OlderBasket> older = app->LoadOlderBasket();
      ASSERT_TRUE(Succeeded(older));
      if (older.Value() == OlderBasket::kNoneOlder)
        break;
      ASSERT_EQ(Held(), before + 1);
      if (front != nullptr) {
        ASSERT_EQ(app->BasketsList().ItemAt(1), front);
      }
    }
    EXPECT_EQ(ValueOf(app->LoadOlderBasket()), OlderBasket::kNoneOlder);
  }
  trade_info* Line(int32 tradeTime, const char* barcode)
  {
    basket_f* basket = app->FindBasket(tradeTime);
    product_f* product = app->FindProduct(BString(barcode));
    return basket && product ? app->FindTrade(product->id, basket) : nullptr;
  }
  // Every basket and line in the list is held by the guard and found by its trade time.
  void ExpectTracked()
  {
    BAutolock lock(app->Guard().Lock());
    const auto& baskets = app->BasketsList();
    EXPECT_EQ(app->Guard().CountBaskets(), static_cast<size_t>(baskets.CountItems()));
    for (int32 i = 0; i < baskets.CountItems(); ++i) {
      auto* basket = static_cast<basket_f*>(baskets.ItemAt(i));
      EXPECT_TRUE(app->Guard().HoldsBasket(basket));
      EXPECT_EQ(app->FindBasket(basket->id), basket);
      for (int32 j = 0; j < basket->trades.CountItems(); ++j) {
        EXPECT_TRUE(app->Guard().HoldsLine(basket->LineAt(j)));
        EXPECT_EQ(basket->LineAt(j)->basket, basket);
      }
    }
  }

  std::shared_ptr<FakeWindowState> window = std::make_shared<FakeWindowState>();
  std::unique_ptr<TradeApp> app;
};

int CountBaskets(const std::string& description)
{
  int count = 0;
  for (size_t at = description.find("basket "); at != std::string::npos; at = description.find("basket ", at + 1))
    ++count;
  return count;
}

class HistoryTest : public ::testing::Test {
protected:
  TestClock clock{kExportTime};
};

// Wherever the start-up's part of the history ends, paging back reads the rest one basket at a
// time and ends with the list a start-up that read everything had: same baskets, same order,
// same lines, sums and states.
class HistoryBoundary : public HistoryTest, public ::testing::WithParamInterface<int32> {};

TEST_P(HistoryBoundary, PagingBackReachesEveryStoredBasketInOrder)
{
  TillDirectory dir;
  CopyDatabase(dir.Path(), clock);
  const std::string expected = ReadWholeFile(ExpectedDir() + "/Baskets.txt");
  ASSERT_FALSE(expected.empty());

  Till till(dir.Path(), GetParam());
  if (GetParam() > 0 && GetParam() < 10) {
    EXPECT_LT(till.Held(), CountBaskets(expected)) << "start-up read more than the end of the history";
  }
  till.LoadAll();
  EXPECT_EQ(Describe(till.app->BasketsList()), expected);
  till.ExpectTracked();
}

INSTANTIATE_TEST_SUITE_P(RecentLines, HistoryBoundary, ::testing::Values(1, 2, 3, 4, 5, 7, 9, 12, 16, 24, 0, 1000));

// What a till that held only the end of the history leaves behind, after some work on old
// baskets, must be what a till that read all of it leaves: the baskets in the list (once every
// older one is read) and the rows of the database.
struct WorkCase {
  const char* name;
  std::function<void(Till&)> work;
};

void PrintTo(const WorkCase& c, std::ostream* out)
{
  *out << c.name;
}

// Runs work on a till that read the last recentTrades stored lines at start-up (0: all), then
// reads every older basket; gives the basket list and the database's rows after.
std::string Outcome(TestClock& clock, int32 recentTrades, const std::function<void(Till&)>& work)
{
  TillDirectory dir;
  CopyDatabase(dir.Path(), clock);
  std::string outcome;
  {
    Till till(dir.Path(), recentTrades);
    work(till);
    till.LoadAll();
    till.ExpectTracked();
    outcome = Describe(till.app->BasketsList());
  }
  for (const char* query : {"SELECT * FROM trades ORDER BY id", "SELECT * FROM products ORDER BY id"})
    for (const auto& row : QueryRows(dir.DatabaseFile(), query)) {
      for (const std::string& value : row)
        outcome += value + "\t";
      outcome += "\n";
    }
  return outcome;
}

class HistoryWork : public HistoryTest, public ::testing::WithParamInterface<WorkCase> {};

TEST_P(HistoryWork, LeavesWhatAFullStartLeaves)
{
  const std::string full = Outcome(clock, 0, GetParam().work);
  for (int32 recent : {1, 3, 6}) {
    SCOPED_TRACE("recent lines " + std::to_string(recent));
    EXPECT_EQ(Outcome(clock, recent, GetParam().work), full);
  }
}

void Save(Till& till, int32 tradeTime)
{
  basket_f* basket = till.app->FindBasket(tradeTime);
  ASSERT_NE(basket, nullptr);
  ASSERT_TRUE(Succeeded(till.app->SaveBasket(basket)));
}

INSTANTIATE_TEST_SUITE_P(
  Cases, HistoryWork,
  ::testing::Values(
    WorkCase{"OldBasketChangedAndSaved",
             [](Till& till) {
               ASSERT_TRUE(till.HoldBasket(kDec19_0947));
               till.app->SellProduct("4001", kDec19_0947);
               till.app->UpdateTrade(till.Line(kDec19_0947, "4004"), 5);
               Save(till, kDec19_0947);
             }},
    WorkCase{"OldBasketChangedNotSaved",
             [](Till& till) {
               ASSERT_TRUE(till.HoldBasket(kDec19_1402));
               till.app->SellProduct("4007", kDec19_1402);
             }},
    WorkCase{"OldLineRemovedAndSoldAgain",
             [](Till& till) {
               ASSERT_TRUE(till.HoldBasket(kDec20_0815));
               till.app->RemoveTrade(till.Line(kDec20_0815, "4004"));
               till.app->SellProduct("4004", kDec20_0815);
               Save(till, kDec20_0815);
             }},
    WorkCase{"OldBasketEmptied",
             [](Till& till) {
               ASSERT_TRUE(till.HoldBasket(kDec20_0815));
               for (const char* barcode : {"4002", "4004", "4001"})
                 till.app->RemoveTrade(till.Line(kDec20_0815, barcode));
               Save(till, kDec20_0815);
               EXPECT_EQ(till.app->FindBasket(kDec20_0815), nullptr);
             }},
    WorkCase{"SaleAtTheTimeOfAnEmptiedBasket",
             [](Till& till) { till.app->SellProduct("4001", kDec20_1620); }},
    WorkCase{"NewSaleAbandoned", [](Till& till) { till.app->SellProduct("4005", kExportTime); }},
    WorkCase{"NewSaleStored",
             [](Till& till) {
               till.app->SellProduct("4005", kExportTime);
               Save(till, kExportTime);
             }}),
  [](const auto& info) { return std::string(info.param.name); });

// The clock set back onto the second of a stored sale that start-up did not read: the new sale
// is a sale of its own, at the next free second, whether the old one was held or not, and it
// stays one sale when the history is read again.
TEST_F(HistoryTest, ANewSaleAtTheSecondOfAStoredSaleNotHeldTakesTheNextFreeSecond)
{
  TillDirectory dir;
  CopyDatabase(dir.Path(), clock);
  const auto linesAt = [&](int64 time) {
    return QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM trades WHERE date = " + std::to_string(time));
  };
  const std::string before = linesAt(kDec19_0947);
  ASSERT_NE(before, "0");
  ASSERT_EQ(linesAt(kDec19_0947 + 1), "0");
  {
    Till till(dir.Path(), 1);
    ASSERT_EQ(till.app->FindBasket(kDec19_0947), nullptr) << "start-up was to leave it in the database";
    till.app->SellProduct("4003", kDec19_0947);
    till.app->SellProduct("4001", kDec19_0947);  // the screen's next scan, before the answer
    basket_f* fresh = till.app->FindBasket(kDec19_0947 + 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->trades.CountItems(), 2);
    EXPECT_EQ(till.app->FindBasket(kDec19_0947), nullptr);
    Save(till, kDec19_0947 + 1);
    till.LoadAll();
    basket_f* old = till.app->FindBasket(kDec19_0947);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(std::to_string(old->trades.CountItems()), before);
    EXPECT_NE(old, till.app->FindBasket(kDec19_0947 + 1));
  }
  EXPECT_EQ(linesAt(kDec19_0947), before);
  EXPECT_EQ(linesAt(kDec19_0947 + 1), "2");
  // A restart that reads the whole history finds the two sales apart too.
  Till again(dir.Path(), 0);
  ASSERT_NE(again.app->FindBasket(kDec19_0947), nullptr);
  ASSERT_NE(again.app->FindBasket(kDec19_0947 + 1), nullptr);
  EXPECT_EQ(again.app->FindBasket(kDec19_0947 + 1)->trades.CountItems(), 2);
}

void Empty(Till& till, int32 tradeTime)
{
  basket_f* basket = till.app->FindBasket(tradeTime);
  ASSERT_NE(basket, nullptr);
  for (int32 j = 0; j < basket->trades.CountItems(); ++j)
    till.app->RemoveTrade(basket->LineAt(j));
  ASSERT_TRUE(Succeeded(till.app->SaveBasket(basket)));
  EXPECT_EQ(till.app->FindBasket(tradeTime), nullptr);
}

// The first basket held is emptied and so dropped; paging back still finds the one before it.
// (With 1, start-up holds nothing: the last stored line is not the first of its basket.)
TEST_F(HistoryTest, EmptyingTheFirstBasketHeldKeepsThePlaceInTheHistory)
{
  for (int32 recent : {2, 3, 6}) {
    SCOPED_TRACE("recent lines " + std::to_string(recent));
    int32 first = 0;
    const std::string partial = Outcome(clock, recent, [&](Till& till) {
      ASSERT_GT(till.Held(), 0);
      first = static_cast<basket_f*>(till.app->BasketsList().FirstItem())->id;
      Empty(till, first);
    });
    EXPECT_EQ(partial, Outcome(clock, 0, [&](Till& till) { Empty(till, first); }));
  }
}

// A history of baskets of two lines each, one product; with damage a little before the 2000
// lines a start-up that reads that many reads.
void WriteTwoLineBaskets(const TillDirectory& dir, int lines, bool damaged)
{
  {
    Stock schema(dir.DatabaseFile().c_str());
  }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "INSERT INTO products (id, name, barcode, comment, prize, supplies, valid, insertdate) "
                      "VALUES (1, 'Apfel', '4001', '', 2.5, 10, 1, 0);"
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(lines - 1) +
                        ") INSERT INTO trades (productid, prize, date, number) SELECT 1, 2.5, 1134946800 + i / 2, 1 "
                        "FROM n;"));
  if (damaged) {
    ASSERT_TRUE(DamageLeafPage(dir.DatabaseFile(), "trades", 20, true));
  }
}

// Damage in the old history does not stop the start (start-up does not read it); paging back
// to it fails with the reason, holds no part of a basket, and a later try fails again.
TEST_F(HistoryTest, ADamagedOldPageFailsThePagingNotTheStart)
{
  TillDirectory dir;
  ASSERT_NO_FATAL_FAILURE(WriteTwoLineBaskets(dir, 20000, true));

  Till till(dir.Path(), 2000);
  const int32 atStart = till.Held();
  EXPECT_EQ(atStart, 1000);
  ResultOf<OlderBasket> older = OlderBasket::kLoaded;
  while (older && older.Value() == OlderBasket::kLoaded)
    older = till.app->LoadOlderBasket();
  EXPECT_EQ(older.Reason(), "database disk image is malformed");
  EXPECT_GT(till.Held(), atStart) << "the baskets up to the damage are read";
  EXPECT_LT(till.Held(), 10000);
  BAutolock lock(till.app->Guard().Lock());
  for (int32 i = 0; i < till.Held(); ++i)
    EXPECT_EQ(static_cast<basket_f*>(till.app->BasketsList().ItemAt(i))->trades.CountItems(), 2) << "basket " << i;
  EXPECT_TRUE(till.app->Guard().OlderBasketsStored());
  older = till.app->LoadOlderBasket();
  EXPECT_FALSE(older.IsOk());
  EXPECT_FALSE(older.Reason().empty());
}

// The sales screen's request, as the running till answers it: each reply says whether a basket
// was read; the end of the history is no failure, and a read that failed says why ("error").
TEST_F(HistoryTest, TheRequestForAnOlderBasketRepliesWhetherOneWasReadAndWhyNot)
{
  struct Case {
    const char* name;
    int lines;
    bool damaged;
    const char* lastError;  // null: the last reply has none
  };
  const Case cases[] = {
    {"to the first basket", 2400, false, nullptr},
    {"to a damaged page", 20000, true, "database disk image is malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TillDirectory dir;
    ASSERT_NO_FATAL_FAILURE(WriteTwoLineBaskets(dir, c.lines, c.damaged));
    StartupOptions options;
    options.programDirectory = dir.Path();
    options.recentTrades = 2000;
    RunningTill till(std::move(options));
    int loaded = 0;
    BMessage reply;
    for (int asked = 0; asked <= c.lines / 2; ++asked) {  // one basket per two lines, at most
      reply = till.Request(BMessage(LOAD_OLDER_BASKET));
      ASSERT_EQ(reply.what, LOAD_OLDER_BASKET);
      if (!reply.GetBool("loaded", false))
        break;
      EXPECT_FALSE(reply.HasField("error"));
      ++loaded;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_FALSE(reply.GetBool("loaded", true)) << "the requests never came to an end";
    if (c.lastError != nullptr) {
      EXPECT_STREQ(reply.GetString("error", ""), c.lastError);
    } else {
      EXPECT_FALSE(reply.HasField("error")) << reply.GetString("error", "");
    }
  }
}

}  // namespace
