// Tests that the screens show nothing of a record made again at a deleted one's address.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/support/List.h"
#include "kit/support/Locker.h"
#include "tests/support/Price.h"
#include "tests/support/MainWindowTill.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordFields.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/MainWindow.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

constexpr uint32 kClock = kMainWindowClock;
constexpr int32 kOldSale = int32(kClock) - 3600;
constexpr int32 kNewSale = int32(kClock) - 60;

using Rows = std::vector<std::vector<std::string>>;

// Room for one record: what is made here, destroyed and made again sits at the same address,
// as the allocator may hand a deleted record's block to the next record of that size.
template <typename Record>
struct Place {
  Record* Get() { return std::launder(reinterpret_cast<Record*>(bytes)); }
  alignas(Record) unsigned char bytes[sizeof(Record)];
};

// Where the sales screen stands: its rows, its current basket and serial, the list's colour.
struct Screen {
  Rows rows;
  basket_f* current;
  uint64 currentSerial;
  rgb_color background;
};

// The main window showing an unsaved sale of two apples (the old basket and line). Then, as a
// basket save does for a sale whose last line was removed, the line and the basket are deleted,
// and the next sale (three breads, already stored) is made at exactly their addresses. The
// window still shows the old sale and keeps its pointers.
class StaleRecordsTest : public MainWindowTill {
public:  // the steps of the table below reach in
  StaleRecordsTest()
      : MainWindowTill({"application/x-vnd.ladora-stale-records-test", "testapp", BRect(100, 300, 400, 700),
                        HeldClocks::kSaveNotice, ClickSound::kCopied, 60s})
  {
  }

  void SetUp() override
  {
    OpenWindow(guard, baskets);
    if (HasFatalFailure())
      return;

    apple = Product("Apfel", 2.5f);
    bread = Product("Brot", 1.0f);
    Sale(kOldSale, apple, 2, false);
    oldBasketSerial = basketPlace.Get()->serial;
    oldLineSerial = linePlace.Get()->serial;

    HeadlessDisplay::PressKey(uint8(NEXT_BASKET_KEY));  // the sale page, a new basket
    ASSERT_TRUE(Idle());
    Answer(Naming(ADD_TRADE, "tradeinfo", linePlace.Get(), oldLineSerial));
    ASSERT_EQ(Now().rows, (Rows{{"2", "Apfel", "2.50", "5.00"}}));

    DeleteSale();
    Sale(kNewSale, bread, 3, true);
    ASSERT_NE(basketPlace.Get()->serial, oldBasketSerial);
    ASSERT_NE(linePlace.Get()->serial, oldLineSerial);
    ASSERT_TRUE(Idle());
  }

  void TearDown() override
  {
    MainWindowTill::TearDown();
    DeleteSale();
  }

  product_f* Product(const char* name, double prize)
  {
    products.push_back(std::make_unique<product_f>());
    product_f* product = products.back().get();
    product->id = int32(products.size());
    product->name = name;
    product->prize = Price(prize);
    BAutolock lock(guard.Lock());
    guard.TrackProduct(product);
    return product;
  }

  // A basket of one line, made in the two places and held by the guard.
  void Sale(int64 tradeTime, product_f* product, uint32 number, bool saved)
  {
    BAutolock lock(guard.Lock());
    trade = std::make_unique<trade_f>(trade_f{0, product->id, product->prize, tradeTime, number});
    auto* basket = new (basketPlace.bytes) basket_f(tradeTime);
    auto* line = new (linePlace.bytes) trade_info{trade.get(), product, basket, TRADE_STATE_NONE, number};
    basket->trades.AddItem(line);
    basket->sum = product->prize * number;
    basket->saved = saved;
    baskets.AddItem(basket);
    guard.TrackBasket(basket);
    guard.TrackLine(line);
    sale = true;
  }

  void DeleteSale()
  {
    if (!sale)
      return;
    BAutolock lock(guard.Lock());
    basket_f* basket = basketPlace.Get();
    guard.ForgetLine(linePlace.Get());
    guard.ForgetBasket(basket);
    baskets.RemoveItem(baskets.IndexOf(basket));
    basket->trades.ReleaseAll();  // the line is not the basket's to delete here
    linePlace.Get()->~trade_info();
    basket->~basket_f();
    trade.reset();
    sale = false;
  }

  static BMessage Naming(uint32 what, const char* field, const void* record, uint64 serial)
  {
    BMessage message(what);
    AddRecord(message, field, record, serial);
    return message;
  }

  Screen Now()
  {
    EXPECT_TRUE(Idle());
    WindowLocker lock(messenger, window);
    EXPECT_TRUE(lock.IsLocked());
    Screen screen{{}, window->SalesScreen().CurrentBasket().Address(), window->SalesScreen().CurrentBasket().Serial(), {}};
    SellListView* list = window->SalesScreen().SaleList();
    for (int32 i = 0; BRow* row = list->RowAt(i); ++i) {
      std::vector<std::string> texts;
      for (int32 column = 0; column < 4; ++column)
        texts.push_back(static_cast<BStringField*>(row->GetField(column))->String());
      screen.rows.push_back(texts);
    }
    // The list's own colour, drawn below its rows.
    const BRect frame = HeadlessDisplay::ViewFrame(list);
    screen.background = HeadlessDisplay::Pixel(int32(frame.left + frame.Width() / 2), int32(frame.bottom - 10));
    return screen;
  }

  // The records outlive the window.
  RecordGuard guard;
  // Holds the one basket only while a sale is made: the records here live in place, so DeleteSale
  // takes it out again before the list could delete it.
  RecordList<basket_f> baskets;
  std::vector<std::unique_ptr<product_f>> products;
  std::unique_ptr<trade_f> trade;
  Place<basket_f> basketPlace;
  Place<trade_info> linePlace;
  bool sale = false;
  product_f* apple = nullptr;
  product_f* bread = nullptr;
  uint64 oldBasketSerial = 0;
  uint64 oldLineSerial = 0;
};

// What the screen must show after the step.
enum class Shown {
  kOldSale,    // the old sale as it was, every pixel unchanged
  kNewBasket,  // an empty new basket: the deleted one counts as none
  kNewSale,    // the new sale, reached by its own pointer and serial
};

struct StaleCase {
  const char* name;
  std::function<void(StaleRecordsTest&)> step;
  Shown shown;
};

void PrintTo(const StaleCase& c, std::ostream* out)
{
  *out << c.name;
}

class StaleRecordCases : public StaleRecordsTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleRecordCases, ShowNothingOfTheRecordAtTheOldAddress)
{
  const std::vector<uint32> screenBefore = HeadlessDisplay::Pixels();
  const Screen before = Now();
  ASSERT_EQ(before.current, basketPlace.Get());
  ASSERT_EQ(before.currentSerial, oldBasketSerial);

  GetParam().step(*this);

  const Screen after = Now();
  switch (GetParam().shown) {
    case Shown::kOldSale:
      EXPECT_EQ(after.rows, before.rows);
      EXPECT_EQ(after.current, before.current);
      EXPECT_EQ(after.currentSerial, oldBasketSerial);
      EXPECT_TRUE(HeadlessDisplay::Pixels() == screenBefore) << "something was drawn";
      break;
    case Shown::kNewBasket:
      EXPECT_EQ(after.rows, Rows{});
      EXPECT_EQ(after.current, nullptr);
      EXPECT_TRUE(SameColor(after.background, kModifiedColor));
      break;
    case Shown::kNewSale:
      EXPECT_EQ(after.rows, (Rows{{"3", "Brot", "1.00", "3.00"}}));
      EXPECT_EQ(after.current, basketPlace.Get());
      EXPECT_EQ(after.currentSerial, basketPlace.Get()->serial);
      break;
  }
  // The new sale is stored already: its colour would show had the screen followed it.
  if (GetParam().shown != Shown::kNewSale) {
    EXPECT_FALSE(SameColor(after.background, kSavedColor));
  }
}

INSTANTIATE_TEST_SUITE_P(
  Steps, StaleRecordCases,
  ::testing::Values(
    // Answers the application object sent about the old line before the save deleted it.
    StaleCase{"UpdateTradeOfTheDeletedLine",
              [](StaleRecordsTest& t) {
                t.Answer(t.Naming(UPDATE_TRADE, "tradeinfo", t.linePlace.Get(), t.oldLineSerial));
              },
              Shown::kOldSale},
    StaleCase{"AddTradeOfTheDeletedLine",
              [](StaleRecordsTest& t) {
                t.Answer(t.Naming(ADD_TRADE, "tradeinfo", t.linePlace.Get(), t.oldLineSerial));
              },
              Shown::kOldSale},
    // Redraws of the basket the screen kept.
    StaleCase{"UpdateBasketWithTheDeletedBasketKept",
              [](StaleRecordsTest& t) { t.Answer(BMessage(UPDATE_BASKET)); }, Shown::kNewBasket},
    StaleCase{"UpdateProductWithTheDeletedBasketKept",
              [](StaleRecordsTest& t) { t.Answer(t.Naming(UPDATE_PRODUCT, "product", t.apple, t.apple->serial)); },
              Shown::kNewBasket},
    // The new records themselves are shown.
    StaleCase{"AddTradeOfTheNewLineOnANewBasket",
              [](StaleRecordsTest& t) {
                t.Answer(BMessage(UPDATE_BASKET));
                t.Answer(t.Naming(ADD_TRADE, "tradeinfo", t.linePlace.Get(), t.linePlace.Get()->serial));
              },
              Shown::kNewSale}),
  [](const auto& info) { return std::string(info.param.name); });

// Space on the kept basket: the screen asks to store no basket rather than the new sale at the
// old address, and thanks at once, as for a sale without a basket.
TEST_F(StaleRecordsTest, SavingTheDeletedBasketNamesNoBasket)
{
  HeadlessDisplay::PressKey(uint8(SAVE_BASKET_KEY));
  ASSERT_TRUE(Idle());
  const std::vector<BMessage> saves = sent->WaitForCode(SAVE_TRADE, 1, 2s);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(saves[0].HasField("basket"));
  EXPECT_FALSE(saves[0].HasField("basket_serial"));
  WindowLocker lock(messenger, window);
  ASSERT_TRUE(lock.IsLocked());
  EXPECT_EQ(window->SalesScreen().SalePage(), WELCOME_VIEW);
  EXPECT_EQ(window->SalesScreen().StatusPage(), TRADE_SUCCESS_VIEW);
}

}  // namespace
