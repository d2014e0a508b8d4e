// Tests of scans at the main window: the sale they start, their trade time and click, and what a
// barcode does on the menu, the product overview and the manual entry.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "kit/media/Sound.h"
#include "kit/storage/Entry.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/Scanner.h"
#include "tests/support/TestClock.h"
#include "tests/support/TimeField.h"
#include "tests/support/Watchdog.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/ProductView.h"
#include "ui/ScanSound.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

TEST_F(MainWindowTest, AScanOnTheWelcomePageStartsASaleWithTheClockTime)
{
  Scan("4012");
  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.current, nullptr);
  EXPECT_EQ(state.focus, window->SalesScreen().SaleList());

  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_STREQ(sells[0].GetString("barcode", "<none>"), "4012");
  EXPECT_EQ(TimeOf(sells[0], "tradetime"), int64(kClock));
  // It is the framing key's own message, turned into the request.
  EXPECT_EQ(sells[0].GetInt32("key", 0), PRE_POST_FIX);
  // The digit keys of the scan reached no view: the sale list asked for no count.
  EXPECT_EQ(Requests(), std::vector<uint32>{SELL_PRODUCT});
}

TEST_F(MainWindowTest, AfterTheAnswerAScanCarriesTheBasketsTradeTime)
{
  product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
  Scan("4001");
  clock.Set(kClock + 30);
  basket_f* basket = records.Basket(int32(kClock), BasketSaved::kNo);
  Answer(Pointing(ADD_TRADE, "tradeinfo", records.Line(basket, apple, 1)));
  EXPECT_EQ(Now().current, basket);
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"1"});

  Scan("4002");
  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 2u);
  EXPECT_STREQ(sells[1].GetString("barcode", ""), "4002");
  EXPECT_EQ(TimeOf(sells[1], "tradetime"), int64(kClock));
}

TEST_F(MainWindowTest, EveryBarcodeStartsItsOwnScanSound)
{
  // On the welcome page, the sale page, the main menu and the product overview alike.
  std::vector<thread_id> sounds;
  auto scanAndCollect = [&](const char* barcode) {
    Scan(barcode);
    const thread_id sound = window->LastScanSound();
    EXPECT_GE(sound, 0) << barcode;
    EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), sound) == sounds.end()) << barcode;
    sounds.push_back(sound);
    status_t result = -1;
    EXPECT_EQ(wait_for_thread(sound, &result), B_OK);
    EXPECT_EQ(result, 0);
  };
  scanAndCollect("1");
  scanAndCollect("2");
  HeadlessDisplay::PressKey(B_ESCAPE);  // aborts the sale
  ToMainMenu();
  scanAndCollect("3");
  Choose(1);
  scanAndCollect("4");
}

// The sound thread on its own: whatever path it is handed, it plays what it can and ends with 0.
TEST(ScanSoundTest, EndsWithZeroWithASoundAMissingFileOrNoSound)
{
  kit::HeadlessDisplayScope display(1024, 768);
  Watchdog watchdog(30s, "scan sound test");
  const std::vector<std::string> paths = {
    (DataDir() / "klack").string(),
    "/nonexistent/klack",
    (DataDir() / "pictures" / "left.png").string(),  // a file, but no sound
    "",
  };
  std::vector<bigtime_t> played;
  for (const std::string& path : paths) {
    const thread_id thread = spawn_thread(playsound, ScanSound::kThreadName, ScanSound::kPriority,
                                          nullptr);
    ASSERT_GE(thread, 0);
    EXPECT_EQ(thread_priority(thread), 128);
    ASSERT_EQ(send_data(thread, ScanSound::kDataCode, path.c_str(), path.size() + 1), B_OK);
    ASSERT_EQ(resume_thread(thread), B_OK);
    status_t result = -1;
    const bigtime_t start = system_time();
    EXPECT_EQ(wait_for_thread(thread, &result), B_OK) << path;
    EXPECT_EQ(result, 0) << path;
    played.push_back(system_time() - start);
  }
  // The click is waited for (the dummy driver plays it at about its own pace).
  entry_ref click(paths[0].c_str());
  auto* sound = new BSound(&click);
  const bigtime_t duration = sound->Duration();
  sound->ReleaseRef();
  EXPECT_GT(duration, 0);
  EXPECT_GE(played[0], duration / 2);
  EXPECT_STREQ(ScanSound::kPath, "./klack");
  EXPECT_EQ(ScanSound::kDataCode, 63);
}

TEST_F(MainWindowTest, ABarcodeOnTheMenuOnlyClicks)
{
  ToMainMenu();
  Scan("4001");
  EXPECT_GE(window->LastScanSound(), 0);
  EXPECT_EQ(Now().screen, STACK_MAIN_VIEW);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MainWindowTest, ABarcodeOnTheProductOverviewOpensTheEditorAndSellsNothing)
{
  ToMainMenu();
  Choose(1);
  Scan("777");
  EXPECT_TRUE(Posted(SELL_PRODUCT).empty());
  std::vector<EditProductWindow*> editors = OpenWindows<EditProductWindow>();
  ASSERT_EQ(editors.size(), 1u);
  ASSERT_TRUE(BMessenger(editors[0]).LockTarget());
  EXPECT_STREQ(editors[0]->BarcodeControl()->Text(), "777");
  editors[0]->Unlock();
  EXPECT_EQ(Now().screen, STACK_PRODUCT_VIEW);
}

TEST_F(MainWindowTest, AnInvokedProductRowIsEdited)
{
  product_f* bread = records.Product("Brot", "4002", 1.25f, 5);
  Answer(Pointing(ADD_PRODUCT, "product", bread));
  ToMainMenu();
  Choose(1);

  // Nothing selected: nothing to edit.
  Answer(BMessage(PRODUCT_INVOKED));
  EXPECT_TRUE(OpenWindows<EditProductWindow>().empty());

  // Down selects the row, Enter invokes it; the table's message comes to the window.
  HeadlessDisplay::PressKey(B_DOWN_ARROW);
  HeadlessDisplay::PressKey(B_ENTER);
  std::vector<EditProductWindow*> editors = OpenWindows<EditProductWindow>();
  ASSERT_EQ(editors.size(), 1u);
  ASSERT_TRUE(BMessenger(editors[0]).LockTarget());
  EXPECT_STREQ(editors[0]->NameControl()->Text(), "Brot");
  EXPECT_STREQ(editors[0]->BarcodeControl()->Text(), "4002");
  editors[0]->Unlock();
}

TEST_F(MainWindowTest, ATypedBarcodeTakesTheWayOfAScan)
{
  HeadlessDisplay::FunctionKey(2);
  ASSERT_EQ(OpenWindows<ManualBCInputWindow>().size(), 1u);
  HeadlessDisplay::TypeText("4012");
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_TRUE(OpenWindows<ManualBCInputWindow>().empty());

  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.focus, window->SalesScreen().SaleList());
  EXPECT_GE(window->LastScanSound(), 0);
  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_STREQ(sells[0].GetString("barcode", ""), "4012");
  EXPECT_EQ(TimeOf(sells[0], "tradetime"), int64(kClock));
}

TEST_F(MainWindowTest, LongAndOddBarcodesAreSoldAsScanned)
{
  // Typed text carries no tab; the tab key comes as a key of its own, and inside a scan the
  // barcode filter takes it before the window could move the focus with it.
  const std::string head = std::string(1000, '5') + "\"x'";
  const std::string tail = "y\\ü€;";
  Scan((head + "\t" + tail).c_str());
  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_EQ(std::string(sells[0].GetString("barcode", "")), head + "\t" + tail);
  EXPECT_EQ(Now().sellPage, SELL_VIEW);
}

TEST_F(MainWindowTest, EscapeInTheMiddleOfAScanStillActs)
{
  OpenNewBasket();
  HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
  HeadlessDisplay::TypeText("40");
  HeadlessDisplay::PressKey(B_ESCAPE);
  HeadlessDisplay::TypeText("01");
  HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
  // The sale was aborted, so the finished barcode starts a new one.
  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.status, TRADE_ABORT_VIEW);
  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_STREQ(sells[0].GetString("barcode", ""), "4001");
}

}  // namespace
