// Tests of requests that name records gone or replaced: they are ignored, never followed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/TradeApp.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/RecordFields.h"
#include "tests/support/TillFixture.h"
#include "tests/support/WorldSnapshot.h"

namespace {

void* NeverHeld()
{
  return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000));
}

class BadRequests : public StockedTillTest {};

struct BadCase {
  const char* name;
  std::function<BMessage(BadRequests&)> make;
};

void PrintTo(const BadCase& c, std::ostream* out)
{
  *out << c.name;
}

class BadRequestCases : public BadRequests, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadRequestCases, AreIgnored)
{
  BMessage request = GetParam().make(*this);
  std::string before = WorldSnapshot(App(), dir.DatabaseFile());
  if (request.what == SAVE_PRODUCT || request.what == UNVALID_PRODUCT)
    till.SendAndWait(request);
  else
    Do(request);
  EXPECT_EQ(WorldSnapshot(App(), dir.DatabaseFile()), before);
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_TRUE(till.Window().Editors().empty());
  EXPECT_FALSE(till.Ended());
}

BMessage WithPointer(uint32 what, const char* field, const void* pointer)
{
  BMessage message(what);
  message.AddPointer(field, pointer);
  return message;
}

trade_info* StoredLine(BadRequests& test)
{
  return test.App().FindBasket(StockedWorld::kTriple)->LineAt(0);
}

// A request that names a record by pointer and serial, as the window sends them.
BMessage Naming(uint32 what, const char* field, const void* record, uint64 serial, int8 number = -1)
{
  BMessage message(what);
  AddRecord(message, field, record, serial);
  if (number >= 0)
    message.AddInt8("number", number);
  return message;
}

INSTANTIATE_TEST_SUITE_P(
  Requests, BadRequestCases,
  ::testing::Values(
    BadCase{"SaveTradeWithoutBasket", [](BadRequests&) { return BMessage(SAVE_TRADE); }},
    BadCase{"SaveTradeNullBasket", [](BadRequests&) { return Naming(SAVE_TRADE, "basket", nullptr, 1); }},
    BadCase{"SaveTradeUnknownBasket", [](BadRequests&) { return Naming(SAVE_TRADE, "basket", NeverHeld(), 1); }},
    BadCase{"SaveTradeLineAsBasket",
            [](BadRequests& t) { return Naming(SAVE_TRADE, "basket", StoredLine(t), StoredLine(t)->serial); }},
    BadCase{"UpdateTradeWithoutNumber",
            [](BadRequests& t) { return Naming(UPDATE_TRADE, "tradeinfo", StoredLine(t), StoredLine(t)->serial); }},
    BadCase{"UpdateTradeWithoutLine",
            [](BadRequests&) {
              BMessage message(UPDATE_TRADE);
              message.AddInt8("number", 5);
              return message;
            }},
    BadCase{"UpdateTradeUnknownLine",
            [](BadRequests&) { return UpdateTradeMessage(static_cast<trade_info*>(NeverHeld()), 1, 5); }},
    BadCase{"UpdateTradeBasketAsLine",
            [](BadRequests& t) {
              basket_f* basket = t.App().FindBasket(StockedWorld::kTriple);
              return UpdateTradeMessage(reinterpret_cast<trade_info*>(basket), basket->serial, 5);
            }},
    BadCase{"UpdateTradeNumberOfWrongType",
            [](BadRequests& t) {
              BMessage message(UPDATE_TRADE);
              message.AddInt32("number", 5);
              AddRecord(message, "tradeinfo", StoredLine(t), StoredLine(t)->serial);
              return message;
            }},
    BadCase{"UpdateTradeNegativeCount", [](BadRequests& t) { return UpdateTradeMessage(StoredLine(t), -3); }},
    // A held record's pointer with another held record's serial: what a kept pointer looks like
    // once a new record has taken a deleted one's address.
    BadCase{"UpdateTradeHeldLineOtherSerial",
            [](BadRequests& t) {
              return Naming(UPDATE_TRADE, "tradeinfo", StoredLine(t), StoredLine(t)->basket->serial, 5);
            }},
    // A held record's bare pointer, as a pointer kept from before its serial was known.
    BadCase{"UpdateTradeHeldLineWithoutSerial",
            [](BadRequests& t) {
              BMessage message = WithPointer(UPDATE_TRADE, "tradeinfo", StoredLine(t));
              message.AddInt8("number", 5);
              return message;
            }},
    BadCase{"SaveTradeHeldBasketWithoutSerial",
            [](BadRequests& t) { return WithPointer(SAVE_TRADE, "basket", StoredLine(t)->basket); }},
    BadCase{"UpdateTradeHeldLineNoRecordsSerial",
            [](BadRequests& t) { return Naming(UPDATE_TRADE, "tradeinfo", StoredLine(t), 0, 5); }},
    BadCase{"RemoveTradeHeldLineOtherSerial",
            [](BadRequests& t) {
              return Naming(REMOVE_TRADE, "tradeinfo", StoredLine(t), StoredLine(t)->basket->serial);
            }},
    BadCase{"SaveTradeHeldBasketOtherSerial",
            [](BadRequests& t) {
              return Naming(SAVE_TRADE, "basket", StoredLine(t)->basket, StoredLine(t)->serial);
            }},
    BadCase{"RemoveTradeWithoutLine", [](BadRequests&) { return BMessage(REMOVE_TRADE); }},
    BadCase{"RemoveTradeUnknownLine",
            [](BadRequests&) { return Naming(REMOVE_TRADE, "tradeinfo", NeverHeld(), 1); }},
    BadCase{"SellWithoutBarcode",
            [](BadRequests&) {
              BMessage message(SELL_PRODUCT);
              message.AddInt32("tradetime", StockedWorld::kTriple);
              return message;
            }},
    BadCase{"SellWithoutTradeTime",
            [](BadRequests&) {
              BMessage message(SELL_PRODUCT);
              message.AddString("barcode", "4001");
              return message;
            }},
    BadCase{"SaveProductWithoutFields", [](BadRequests&) { return BMessage(SAVE_PRODUCT); }},
    BadCase{"SaveProductWithoutPrice",
            [](BadRequests&) {
              BMessage message = ProductMessage(SAVE_PRODUCT, MakeProduct("Neu", "5000", 1.0f, 1));
              message.RemoveName("prize");
              return message;
            }},
    BadCase{"UnvalidProductWithoutFields", [](BadRequests&) { return BMessage(UNVALID_PRODUCT); }}),
  [](const auto& info) { return std::string(info.param.name); });

// Space, left arrow before the save is handled, space again: the second save names a basket the
// first one emptied and deleted.
TEST_F(BadRequests, ASecondSaveOfADeletedBasketIsIgnored)
{
  constexpr int32 kNew = StockedWorld::kSingle + 500;
  Do(SellMessage("4001", kNew));
  basket_f* basket = Basket(kNew);
  trade_info* line = basket->LineAt(0);
  Do(RemoveTradeMessage(line));
  std::string storedBefore = DatabaseDump(dir.DatabaseFile());
  int32 basketsBefore = App().BasketsList().CountItems();
  NewMessages();

  // Named by the serials read now: the first save deletes both records.
  const uint64 basketSerial = basket->serial;
  const uint64 lineSerial = line->serial;
  till.Post(SaveTradeMessage(basket, basketSerial));
  till.Post(SaveTradeMessage(basket, basketSerial));
  till.Post(UpdateTradeMessage(line, lineSerial, 3));
  till.Post(RemoveTradeMessage(line, lineSerial));
  till.Sync();

  EXPECT_EQ(Basket(kNew), nullptr);
  EXPECT_EQ(App().BasketsList().CountItems(), basketsBefore - 1);
  EXPECT_EQ(DatabaseDump(dir.DatabaseFile()), storedBefore);
  EXPECT_EQ(Product(world.a)->supplies, 10);
  // Only the first save did anything: one UPDATE_PRODUCT for its one line, and its answer.
  EXPECT_EQ(CodesOf(NewMessages()), (std::vector<uint32>{UPDATE_PRODUCT, BASKET_SAVED}));
  BAutolock lock(App().Guard().Lock());
  EXPECT_FALSE(App().Guard().HoldsBasket(basket));
  EXPECT_FALSE(App().Guard().HoldsLine(line));
}

TEST_F(BadRequests, AStoredLineDeletedByASaveIsNotFollowedAfterwards)
{
  basket_f* basket = Basket(StockedWorld::kTriple);
  trade_info* apple = basket->LineAt(0);
  const uint64 appleSerial = apple->serial;  // the save deletes the line
  Do(RemoveTradeMessage(apple));
  Do(SaveTradeMessage(basket));
  std::string before = WorldSnapshot(App(), dir.DatabaseFile());
  NewMessages();

  Do(UpdateTradeMessage(apple, appleSerial, 7));
  Do(RemoveTradeMessage(apple, appleSerial));
  Do(SaveTradeMessage(basket));  // still held: two lines left, nothing to write

  EXPECT_EQ(WorldSnapshot(App(), dir.DatabaseFile()), before);
  EXPECT_EQ(CodesOf(NewMessages()), (std::vector<uint32>{UPDATE_PRODUCT, UPDATE_PRODUCT, BASKET_SAVED}));
}

// The window still names a line and its basket that a save has deleted, and the next sale's
// records may have been allocated where they were (the allocator hands a freed block of the
// same size out again): the old pairs are refused, the new records answer to their own.
TEST_F(BadRequests, PairsKeptFromRecordsASaveDeletedAreRefusedAtAnyAddress)
{
  constexpr int32 kOld = StockedWorld::kSingle + 500;
  constexpr int32 kNew = kOld + 60;
  Do(SellMessage("4001", kOld));
  basket_f* oldBasket = Basket(kOld);
  trade_info* oldLine = oldBasket->LineAt(0);
  const uint64 oldBasketSerial = oldBasket->serial;
  const uint64 oldLineSerial = oldLine->serial;
  Do(Naming(REMOVE_TRADE, "tradeinfo", oldLine, oldLineSerial));
  Do(Naming(SAVE_TRADE, "basket", oldBasket, oldBasketSerial));  // deletes both
  ASSERT_EQ(Basket(kOld), nullptr);

  Do(SellMessage("4002", kNew));
  basket_f* newBasket = Basket(kNew);
  trade_info* newLine = newBasket->LineAt(0);
  RecordProperty("line_address_reused", newLine == oldLine ? "yes" : "no");
  RecordProperty("basket_address_reused", newBasket == oldBasket ? "yes" : "no");
  const std::string before = WorldSnapshot(App(), dir.DatabaseFile());
  NewMessages();

  Do(Naming(UPDATE_TRADE, "tradeinfo", oldLine, oldLineSerial, 7));
  Do(Naming(REMOVE_TRADE, "tradeinfo", oldLine, oldLineSerial));
  Do(Naming(SAVE_TRADE, "basket", oldBasket, oldBasketSerial));
  EXPECT_EQ(WorldSnapshot(App(), dir.DatabaseFile()), before);
  EXPECT_TRUE(NewMessages().empty());

  Do(Naming(UPDATE_TRADE, "tradeinfo", newLine, newLine->serial, 7));
  EXPECT_EQ(newLine->trade->number, 7u);
  Do(Naming(SAVE_TRADE, "basket", newBasket, newBasket->serial));
  EXPECT_EQ(CodesOf(NewMessages()), (std::vector<uint32>{UPDATE_TRADE, UPDATE_PRODUCT, BASKET_SAVED}));
}

TEST_F(BadRequests, AProductWithEmptyNameAndBarcodeIsStoredAsItComes)
{
  product_f empty = MakeProduct("", "", 1.5f, -2);
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, empty));
  std::vector<BMessage> sent = NewMessages();
  ASSERT_EQ(CodesOf(sent), std::vector<uint32>{ADD_PRODUCT});
  auto* stored = static_cast<product_f*>(sent[0].GetPointer("product"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(App().FindProduct(BString("")), stored);
  EXPECT_EQ(StoredValue("SELECT supplies FROM products WHERE barcode='' AND name=''"), "-2");

  // The empty barcode is now held: the next one with it updates that product.
  empty.name = "Jetzt mit Namen";
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, empty));
  sent = NewMessages();
  ASSERT_EQ(CodesOf(sent), std::vector<uint32>{UPDATE_PRODUCT});
  EXPECT_EQ(sent[0].GetPointer("product"), stored);
  EXPECT_EQ(StoredValue("SELECT name FROM products WHERE barcode=''"), "Jetzt mit Namen");
}

// A window thread pages through the basket list and rereads a basket it kept from before, as the
// sales screen does, while sales are stored and emptied baskets deleted. Under the guard it only
// ever reaches live records (ASan and TSan builds check that the reads are sound).
TEST_F(BadRequests, AWindowThreadReadsOnlyLiveRecordsWhileBasketsComeAndGo)
{
  RecordGuard& guard = App().Guard();
  const auto& baskets = App().BasketsList();
  std::atomic<bool> stop{false};
  std::atomic<long> listMembersNotHeld{0};
  std::thread window([&] {
    RecordRef<basket_f> keptRef;
    uint64 sink = 0;
    while (!stop.load()) {
      BAutolock lock(guard.Lock());
      const basket_f* kept = guard.Resolve(keptRef);
      if (kept != nullptr)
        sink += static_cast<uint64>(kept->sum.Cents()) + kept->trades.CountItems();
      for (int32 i = 0; i < baskets.CountItems(); ++i) {
        auto* basket = static_cast<const basket_f*>(baskets.ItemAt(i));
        if (!guard.HoldsBasket(basket))
          listMembersNotHeld++;
        for (int32 j = 0; j < basket->trades.CountItems(); ++j) {
          const trade_info* line = basket->LineAt(j);
          sink += line->trade->number + line->product->name.Length() + line->state;
        }
      }
      if (baskets.CountItems() > 0)
        keptRef = RecordRef(baskets.LastItem());
    }
    EXPECT_NE(sink, 1u);  // keeps the reads
  });

  for (int32 round = 0; round < 25; ++round) {
    const int32 tradeTime = StockedWorld::kSingle + 10000 + round;
    till.Post(SellMessage("4001", tradeTime));
    till.Post(SellMessage("4002", tradeTime));
    till.Sync();
    basket_f* basket = Basket(tradeTime);
    ASSERT_NE(basket, nullptr);
    trade_info* lines[] = {basket->LineAt(0), basket->LineAt(1)};
    const uint64 lineSerials[] = {lines[0]->serial, lines[1]->serial};
    const uint64 basketSerial = basket->serial;
    till.Post(SaveTradeMessage(basket, basketSerial));
    for (int i = 0; i < 2; ++i)
      till.Post(RemoveTradeMessage(lines[i], lineSerials[i]));
    till.Post(SaveTradeMessage(basket, basketSerial));  // deletes the two rows and the basket
    till.Post(SaveTradeMessage(basket, basketSerial));  // names the deleted basket
    till.Sync();
    ASSERT_EQ(Basket(tradeTime), nullptr);
  }
  stop = true;
  window.join();

  EXPECT_EQ(listMembersNotHeld.load(), 0);
  EXPECT_EQ(StoredSupplies(world.a), 10);
  EXPECT_EQ(StoredSupplies(world.b), 5);
  EXPECT_EQ(StoredValue("SELECT count(*) FROM trades"), "4");
}

}  // namespace
