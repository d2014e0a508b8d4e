// Tests of the main window: scans, basket keys, pending and failed saves, screens, menu and alerts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Backup.h"
#include "app/Config.h"
#include "app/Constants.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/kernel/OS.h"
#include "kit/media/Sound.h"
#include "kit/storage/Entry.h"
#include "kit/support/Locker.h"
#include "tests/support/RecordFields.h"
#include "tests/support/TimeField.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Scanner.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/EditProductWindow.h"
#include "ui/MainView.h"
#include "kit/interface/Alert.h"
#include "kit/interface/TextView.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/SameColor.h"
#include "ui/MainWindow.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/NoticeLine.h"
#include "tests/support/TextInk.h"
#include "ui/ProductView.h"
#include "ui/QuorStackView.h"
#include "ui/ScanSound.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/TradeTimeSource.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

constexpr uint32 kClock = 1200000000;

fs::path DataDir()
{
  return SourceDataDir();
}

// A record named as the application object names it: its pointer and its serial (0 for one
// the guard never held).
template <typename Record>
BMessage Pointing(uint32 what, const char* field, const Record* record)
{
  BMessage message(what);
  AddRecord(message, field, record, record->serial);
  return message;
}

// Where the window stands: which screen, which page of the sales screen, which status message,
// the basket on display and the pointer.
struct State {
  int32 screen;
  int32 sellPage;
  int32 status;
  basket_f* current;
  BView* focus;
  bool cursorHidden;
};

// The main window on a 1024 × 768 headless screen, with a recording application object, hand-made
// records under a guard and a fixed clock. The working directory holds the click sound.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    fs::copy_file(DataDir() / "klack", fs::path(dir.Path()) / "klack");
    app.HideCursor();  // as the application object does at start-up
    app.Start();

    window = new MainWindow(BRect(100, 300, 400, 700), "testapp", settings, records.guard);
    window->TradeTimer()->SetClock(timerClock.Clock());
    window->SaveNoticeTimer()->SetClock(noticeClock.Clock());
    windowMessenger = BMessenger(window);
    window->sellView->SetBasketsList(&records.baskets);
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  void TearDown() override
  {
    for (BWindow* other : HeadlessDisplay::WindowsFrontToBack()) {
      BMessenger messenger(other);
      if (other != window && messenger.LockTarget())
        other->Quit();
    }
    if (windowMessenger.LockTarget())
      window->Quit();
    app.Stop();
  }

  template <typename Fn>
  auto Locked(Fn fn)
  {
    WindowLocker lock(windowMessenger, window);
    EXPECT_TRUE(lock.IsLocked());
    return fn();
  }

  bool Idle() { return HeadlessDisplay::WaitForIdle(); }

  State Now()
  {
    EXPECT_TRUE(Idle());
    return Locked([&] {
      return State{window->ViewStack()->CurrentView(), window->sellView->SalePage(),
                   window->sellView->StatusPage(), window->sellView->CurrentBasket().Address(),
                   window->CurrentFocus(), app.IsCursorHidden()};
    });
  }

  // A scan as the scanner types it.
  void Scan(const char* barcode) { EXPECT_TRUE(scanner.Scan(barcode)); }

  // Sent as the application object sends its answers: to the window itself.
  void Answer(BMessage message)
  {
    windowMessenger.SendMessage(&message);
    EXPECT_TRUE(Idle());
  }

  std::vector<BMessage> Posted(uint32 what)
  {
    EXPECT_TRUE(Idle());
    return sent->WithCode(what);
  }

  // What the application object got, apart from the platform's own messages.
  std::vector<uint32> Requests()
  {
    EXPECT_TRUE(Idle());
    std::vector<uint32> codes;
    for (uint32 code : sent->Codes())
      if ((code >> 24) == '&')
        codes.push_back(code);
    return codes;
  }

  // Right arrow on the welcome page. Its NEXT_BASKET is posted behind the key message, so a key
  // injected right after it would be handled first; wait until the sale page is up.
  void OpenNewBasket()
  {
    HeadlessDisplay::PressKey(B_RIGHT_ARROW);
    ASSERT_EQ(Now().sellPage, SELL_VIEW);
  }

  // Two stored sales, of two and then of three apples (Apfel, 4001).
  std::pair<basket_f*, basket_f*> TwoStoredAppleSales()
  {
    product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
    basket_f* first = records.Basket(1134979500, BasketSaved::kYes);
    records.Line(first, apple, 2);
    basket_f* second = records.Basket(1134979600, BasketSaved::kYes);
    records.Line(second, apple, 3);
    return {first, second};
  }

  // A sale of two apples (Apfel, 4001), stored or not, paged back to with the left arrow.
  basket_f* PageBackToApples(BasketSaved saved)
  {
    product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
    basket_f* basket = records.Basket(1134979500, saved);
    records.Line(basket, apple, 2);
    HeadlessDisplay::PressKey(B_LEFT_ARROW);
    return basket;
  }

  void ToMainMenu()
  {
    HeadlessDisplay::PressKey(B_ESCAPE);
    ASSERT_EQ(Now().screen, STACK_MAIN_VIEW);
  }

  // The main menu's entry at index, chosen with the arrow keys and Enter, as the assistant does.
  void Choose(int32 index)
  {
    const int32 selected = Locked([&] { return window->MainMenu()->listView->CurrentSelection(); });
    if (selected < 0)
      for (int32 i = 0; i <= index; ++i)
        HeadlessDisplay::PressKey(B_DOWN_ARROW);
    else
      for (int32 i = selected; i != index; i += index > selected ? 1 : -1)
        HeadlessDisplay::PressKey(index > selected ? B_DOWN_ARROW : B_UP_ARROW);
    HeadlessDisplay::PressKey(B_ENTER);
    EXPECT_TRUE(Idle());
  }

  std::vector<std::string> RowCounts()
  {
    return Locked([&] {
      std::vector<std::string> counts;
      for (int32 i = 0; BRow* row = window->sellView->SaleList()->RowAt(i); ++i)
        counts.push_back(static_cast<BStringField*>(row->GetField(sale_list::NUMBER_COLUMN))->String());
      return counts;
    });
  }

  template <typename T>
  std::vector<T*> OpenWindows()
  {
    EXPECT_TRUE(Idle());
    std::vector<T*> found;
    for (BWindow* w : HeadlessDisplay::WindowsFrontToBack())
      if (auto* t = dynamic_cast<T*>(w))
        found.push_back(t);
    return found;
  }

  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{60s, "main window test"};
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};
  TestClock clock{kClock};
  ManualTimerClock timerClock;  // the status timer's: its five seconds pass when a test says so
  ManualTimerClock noticeClock;  // the save notice's
  HeldRecords records;  // outlives the window
  config settings;
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  // The platform's own messages are logged too: the window's close request is one.
  RecordingApplication app{"application/x-vnd.ladora-mainwindow-test", sent,
                           RecordingApplication::Logged::kDispatched};
  MainWindow* window = nullptr;
  BMessenger windowMessenger;
  Scanner scanner;
};

TEST_F(MainWindowTest, CoversTheScreenAndStartsOnTheWelcomePage)
{
  Locked([&] {
    EXPECT_EQ(window->Frame(), BRect(0, 0, 1023, 767));
    EXPECT_EQ(window->Look(), B_NO_BORDER_WINDOW_LOOK);
    EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);
    EXPECT_TRUE(window->Flags() & B_NOT_MOVABLE);
    EXPECT_STREQ(window->Title(), "testapp");

    QuorStackView* stack = window->ViewStack();
    EXPECT_STREQ(stack->Name(), "view stack");
    EXPECT_EQ(stack->Frame(), window->Bounds());
    EXPECT_EQ(stack->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    ASSERT_EQ(stack->CountChildren(), 3);
    EXPECT_EQ(stack->ChildAt(STACK_PRODUCT_VIEW), window->Products());
    EXPECT_EQ(stack->ChildAt(STACK_SELL_VIEW), window->sellView);
    EXPECT_EQ(stack->ChildAt(STACK_MAIN_VIEW), window->MainMenu());
    for (int32 i = 0; i < 3; ++i)
      EXPECT_EQ(stack->ChildAt(i)->Frame(), window->Bounds()) << i;
    EXPECT_TRUE(window->Products()->IsHidden());
    EXPECT_TRUE(window->MainMenu()->IsHidden());
    EXPECT_FALSE(window->sellView->IsHidden());
  });
  const State state = Now();
  EXPECT_EQ(state.screen, STACK_SELL_VIEW);
  EXPECT_EQ(state.sellPage, WELCOME_VIEW);
  EXPECT_EQ(state.status, STATUS_VIEW);
  EXPECT_TRUE(state.cursorHidden);
  EXPECT_EQ(window->LastScanSound(), -1);
}

TEST_F(MainWindowTest, AScanOnTheWelcomePageStartsASaleWithTheClockTime)
{
  Scan("4012");
  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.current, nullptr);
  EXPECT_EQ(state.focus, window->sellView->SaleList());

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

TEST_F(MainWindowTest, BasketKeysOnTheWelcomePage)
{
  const auto [first, last] = TwoStoredAppleSales();

  struct Case {
    const char* name;
    uint8 key;
    int32 sellPage;
    basket_f* current;
    bool focusOnList;
  };
  const std::vector<Case> cases = {
    {"right arrow opens a new basket", B_RIGHT_ARROW, SELL_VIEW, nullptr, true},
    {"left arrow shows the last basket", B_LEFT_ARROW, SELL_VIEW, last, true},
    {"space does nothing", B_SPACE, WELCOME_VIEW, nullptr, false},
  };
  for (const Case& c : cases) {
    sent->Clear();
    HeadlessDisplay::PressKey(c.key);
    const State state = Now();
    EXPECT_EQ(state.screen, STACK_SELL_VIEW) << c.name;
    EXPECT_EQ(state.sellPage, c.sellPage) << c.name;
    EXPECT_EQ(state.current, c.current) << c.name;
    EXPECT_EQ(state.focus == window->sellView->SaleList(), c.focusOnList) << c.name;
    EXPECT_TRUE(Requests().empty()) << c.name;
    // Back to the welcome page without storing anything.
    if (state.sellPage == SELL_VIEW)
      HeadlessDisplay::PressKey(B_ESCAPE);
    ASSERT_EQ(Now().sellPage, WELCOME_VIEW);
  }
}

TEST_F(MainWindowTest, LeftArrowWithoutBasketsShowsAnEmptySalePage)
{
  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.current, nullptr);
  EXPECT_TRUE(RowCounts().empty());
}

TEST_F(MainWindowTest, ArrowsPageThroughTheBasketsOnTheSalePage)
{
  const auto [first, second] = TwoStoredAppleSales();

  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  EXPECT_EQ(Now().current, second);
  const std::vector<std::pair<uint8, basket_f*>> steps = {
    {B_LEFT_ARROW, first}, {B_LEFT_ARROW, first}, {B_RIGHT_ARROW, second}, {B_RIGHT_ARROW, nullptr},
    {B_RIGHT_ARROW, nullptr}, {B_LEFT_ARROW, second},
  };
  for (const auto& [key, expected] : steps) {
    HeadlessDisplay::PressKey(key);
    const State state = Now();
    EXPECT_EQ(state.current, expected);
    EXPECT_EQ(state.sellPage, SELL_VIEW);
  }
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"3"});
}

TEST_F(MainWindowTest, SpaceOnTheSalePageSavesAndLeavesNoFocusForDigits)
{
  basket_f* basket = PageBackToApples(BasketSaved::kYes);
  ASSERT_EQ(Now().current, basket);

  HeadlessDisplay::PressKey(B_SPACE);
  std::vector<BMessage> saves = Posted(SAVE_TRADE);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].GetPointer("basket"), basket);
  // Until the application object says the basket is committed, the sale stays on display.
  const State pending = Now();
  EXPECT_EQ(pending.sellPage, SELL_VIEW);
  EXPECT_EQ(pending.status, STATUS_VIEW);
  EXPECT_EQ(pending.current, basket);

  BMessage saved(BASKET_SAVED);
  AddRecord(saved, "basket", basket, basket->serial);
  Answer(saved);
  const State state = Now();
  EXPECT_EQ(state.sellPage, WELCOME_VIEW);
  EXPECT_EQ(state.status, TRADE_SUCCESS_VIEW);
  EXPECT_EQ(state.current, nullptr);
  EXPECT_NE(state.focus, window->sellView->SaleList());

  // Digits and backspace on the welcome page change no sale.
  sent->Clear();
  HeadlessDisplay::TypeText("5");
  HeadlessDisplay::PressKey(B_BACKSPACE);
  EXPECT_TRUE(Requests().empty());
}

// Keys and scans that come while a save is pending are held. After the answer that it is
// committed they act, in order, on the welcome page: the scan starts the next sale.
TEST_F(MainWindowTest, InputDuringAPendingSaveActsAfterTheCommit)
{
  basket_f* basket = PageBackToApples(BasketSaved::kNo);
  ASSERT_EQ(Now().current, basket);
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_EQ(Posted(SAVE_TRADE).size(), 1u);
  sent->Clear();

  HeadlessDisplay::TypeText("7");
  HeadlessDisplay::PressKey(B_BACKSPACE);
  HeadlessDisplay::PressKey(B_ESCAPE);
  Scan("4002");
  HeadlessDisplay::PressKey(B_SPACE);
  EXPECT_TRUE(Requests().empty()) << "nothing reaches the sale while it is being stored";
  State pending = Now();
  EXPECT_EQ(pending.sellPage, SELL_VIEW);
  EXPECT_EQ(pending.current, basket);
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"2"});

  BMessage saved(BASKET_SAVED);
  AddRecord(saved, "basket", basket, basket->serial);
  Answer(saved);
  // Digits, backspace and escape on the welcome page: escape opens the main menu, where a scan
  // only clicks and space does nothing.
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Now().screen, STACK_MAIN_VIEW);
}

TEST_F(MainWindowTest, AScanDuringAPendingSaveStartsTheNextSaleAfterTheCommit)
{
  basket_f* basket = PageBackToApples(BasketSaved::kNo);
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_EQ(Posted(SAVE_TRADE).size(), 1u);
  sent->Clear();
  Scan("4002");
  EXPECT_TRUE(Requests().empty());

  BMessage saved(BASKET_SAVED);
  AddRecord(saved, "basket", basket, basket->serial);
  Answer(saved);
  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.current, nullptr) << "a new sale";
  EXPECT_EQ(state.status, TRADE_SUCCESS_VIEW);
  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_STREQ(sells[0].GetString("barcode", ""), "4002");
  EXPECT_EQ(TimeOf(sells[0], "tradetime"), int64(kClock));
}

// A save that fails: the alert names the reason, the sale stays on display as not stored with all
// its lines, what came meanwhile is dropped, and space, once the alert is closed, tries again.
TEST_F(MainWindowTest, AFailedSaveKeepsTheSaleAndSaysWhy)
{
  product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
  product_f* bread = records.Product("Brot", "4002", 1.0f, 10);
  basket_f* basket = records.Basket(1134979500, BasketSaved::kNo);
  records.Line(basket, apple, 2);
  records.Line(basket, bread, 1);
  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_EQ(Posted(SAVE_TRADE).size(), 1u);
  sent->Clear();
  Scan("4002");

  const std::vector<uint32> screenBefore = HeadlessDisplay::Pixels();
  testing::internal::CaptureStdout();
  BMessage failed(BASKET_NOT_SAVED);
  AddRecord(failed, "basket", basket, basket->serial);
  failed.AddString("error", "database or disk is full");
  Answer(failed);
  BAlert* alert = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow())) != nullptr; }));
  ASSERT_TRUE(Idle());
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("4002"), std::string::npos) << "the dropped scan is named: " << trace;
  BRect textFrame;
  {
    BMessenger alertMessenger(alert);
    WindowLocker lock(alertMessenger, alert);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_STREQ(alert->TextView()->Text(), "Der Verkauf konnte nicht gespeichert werden: der Datenträger ist voll");
    textFrame = HeadlessDisplay::ViewFrame(alert->TextView());
  }
  // The alert is in front, on the screen: where its text stands, the screen has changed.
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().front(), alert);
  auto changedInText = [&] {
    const std::vector<uint32> now = HeadlessDisplay::Pixels();
    int changed = 0;
    for (int32 y = int32(textFrame.top); y <= int32(textFrame.bottom); ++y)
      for (int32 x = int32(textFrame.left); x <= int32(textFrame.right); ++x)
        changed += now[size_t(y) * 1024 + size_t(x)] != screenBefore[size_t(y) * 1024 + size_t(x)];
    return changed;
  };
  EXPECT_TRUE(WaitUntil([&] { return changedInText() > 200; })) << changedInText();

  const State state = Now();
  EXPECT_EQ(state.sellPage, SELL_VIEW);
  EXPECT_EQ(state.status, STATUS_VIEW);
  EXPECT_EQ(state.current, basket);
  EXPECT_EQ(RowCounts(), (std::vector<std::string>{"2", "1"}));
  EXPECT_TRUE(Locked([&] { return SameColor(window->sellView->SaleList()->Color(B_COLOR_BACKGROUND), kModifiedColor); }));
  EXPECT_TRUE(Requests().empty()) << "the held scan is not sold into the failed sale";

  // Space closes the alert; the next space tries again.
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == window; }));
  ASSERT_TRUE(Requests().empty());
  HeadlessDisplay::PressKey(B_SPACE);
  std::vector<BMessage> saves = Posted(SAVE_TRADE);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].GetPointer("basket"), basket);
}

TEST_F(MainWindowTest, AFailedBackupSaysWhereAndWhy)
{
  BMessage failed(BACKUP_FAILED);
  failed.AddString("directory", "/var/lib/ladora/backup");
  failed.AddString("error", "No space left on device");
  Answer(failed);
  BAlert* alert = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow())) != nullptr; }));
  {
    BMessenger alertMessenger(alert);
    WindowLocker lock(alertMessenger, alert);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_STREQ(alert->TextView()->Text(),
                 "Die Datenbank konnte nicht nach /var/lib/ladora/backup gesichert werden: der Datenträger ist voll");
  }
  const BRect frame = HeadlessDisplay::WindowFrame(alert);
  EXPECT_FALSE(SameColor(HeadlessDisplay::Pixel(int32(frame.left + 5), int32(frame.top + 5)), kBorderColor));
  // Space closes it, and the till goes on where it was.
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == window; }));
  EXPECT_EQ(Now().status, STATUS_VIEW);
}

TEST_F(MainWindowTest, EscapeOnTheSalePageAbortsWithoutStoring)
{
  basket_f* basket = PageBackToApples(BasketSaved::kNo);
  ASSERT_EQ(Now().current, basket);

  HeadlessDisplay::PressKey(B_ESCAPE);
  const State state = Now();
  EXPECT_EQ(state.screen, STACK_SELL_VIEW);
  EXPECT_EQ(state.sellPage, WELCOME_VIEW);
  EXPECT_EQ(state.status, TRADE_ABORT_VIEW);
  EXPECT_EQ(state.current, nullptr);
  EXPECT_TRUE(state.cursorHidden);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(basket->LineAt(0)->trade->number, 2u);
  // The next sale starts with the clock's time, not the aborted basket's.
  EXPECT_EQ(window->TradeTimes()->InitTradeTime(), int64(kClock));

  sent->Clear();
  HeadlessDisplay::TypeText("7");
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MainWindowTest, EscapeLeavesTheWelcomePageAndTheProductsForTheMenu)
{
  BView* menu = window->MainMenu()->listView;
  BView* products = window->Products()->Table();
  const auto escape = [] { HeadlessDisplay::PressKey(B_ESCAPE); };
  const struct {
    const char* step;
    std::function<void()> act;
    int32 screen;
    BView* focus;
  } steps[] = {
    {"escape on the welcome page", escape, STACK_MAIN_VIEW, menu},
    {"escape on the menu does nothing", escape, STACK_MAIN_VIEW, menu},
    {"\"Produkt Uebersicht\"", [this] { Choose(1); }, STACK_PRODUCT_VIEW, products},
    {"escape on the product overview", escape, STACK_MAIN_VIEW, menu},
  };
  for (const auto& step : steps) {
    step.act();
    const State state = Now();
    EXPECT_EQ(state.screen, step.screen) << step.step;
    EXPECT_FALSE(state.cursorHidden) << step.step;
    EXPECT_EQ(state.focus, step.focus) << step.step;
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MainWindowTest, MenuChoicesSwitchScreensAndThePointer)
{
  ToMainMenu();
  // Enter with no entry selected changes nothing.
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_EQ(Now().screen, STACK_MAIN_VIEW);

  Choose(1);  // "Produkt Uebersicht"
  State state = Now();
  EXPECT_EQ(state.screen, STACK_PRODUCT_VIEW);
  EXPECT_FALSE(state.cursorHidden);
  EXPECT_FALSE(HeadlessDisplay::IsCursorHidden());

  HeadlessDisplay::PressKey(B_ESCAPE);
  Choose(0);  // "Verkauf"
  state = Now();
  EXPECT_EQ(state.screen, STACK_SELL_VIEW);
  EXPECT_EQ(state.sellPage, WELCOME_VIEW);
  EXPECT_TRUE(state.cursorHidden);
  EXPECT_TRUE(HeadlessDisplay::IsCursorHidden());
  // The sale list is hidden on the welcome page, so it cannot take the focus; digits and
  // backspace then change no sale.
  EXPECT_EQ(state.focus, nullptr);
  HeadlessDisplay::TypeText("3");
  HeadlessDisplay::PressKey(B_BACKSPACE);
  EXPECT_TRUE(Requests().empty());

  ToMainMenu();
  Choose(2);  // "Computer ausschalten"
  EXPECT_EQ(Requests(), std::vector<uint32>{QUIT});
  EXPECT_TRUE(Posted(QUIT)[0].IsEmpty());
  EXPECT_EQ(Now().screen, STACK_MAIN_VIEW);
}

TEST_F(MainWindowTest, BasketKeysDoNothingOnTheMenuAndTheProductOverview)
{
  product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
  records.Line(records.Basket(1134979500, BasketSaved::kYes), apple, 2);
  for (int32 screen : {STACK_MAIN_VIEW, STACK_PRODUCT_VIEW}) {
    if (screen == STACK_PRODUCT_VIEW)
      Choose(1);
    else
      ToMainMenu();
    for (uint8 key : {B_LEFT_ARROW, B_RIGHT_ARROW, B_SPACE}) {
      HeadlessDisplay::PressKey(key);
      const State state = Now();
      EXPECT_EQ(state.screen, screen) << int(key);
      EXPECT_EQ(state.sellPage, WELCOME_VIEW) << int(key);
      EXPECT_EQ(state.status, STATUS_VIEW) << int(key);
      EXPECT_EQ(state.current, nullptr) << int(key);
    }
    if (screen == STACK_PRODUCT_VIEW)
      HeadlessDisplay::PressKey(B_ESCAPE);
  }
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(RowCounts().empty());
}

TEST_F(MainWindowTest, MenuMessagesWithoutAnEntryChangeNothing)
{
  ToMainMenu();
  MainListView* list = window->MainMenu()->listView;
  int32 foreign = 0;
  struct Case {
    const char* name;
    const void* source;
    bool withSource;
    int32 index;
  };
  const std::vector<Case> cases = {
    {"no source", nullptr, false, 0}, {"index -1", list, true, -1},   {"index past the end", list, true, 3},
    {"no index", list, true, -99},    {"foreign source", &foreign, true, 0},
  };
  for (const Case& c : cases) {
    BMessage message(MAIN_MENU_MSG);
    if (c.withSource)
      message.AddPointer("source", c.source);
    if (c.index != -99)
      message.AddInt32("index", c.index);
    Answer(message);
    const State state = Now();
    EXPECT_EQ(state.screen, STACK_MAIN_VIEW) << c.name;
    EXPECT_FALSE(state.cursorHidden) << c.name;
  }
  EXPECT_TRUE(Requests().empty());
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

TEST_F(MainWindowTest, F2OpensTheManualEntryExceptOnTheMenu)
{
  struct Case {
    const char* name;
    int32 menuEntry;  // -1: stay on the welcome page
    bool opens;
  };
  const std::vector<Case> cases = {
    {"welcome page", -1, true},
    {"main menu", -2, false},
    {"product overview", 1, true},
  };
  for (const Case& c : cases) {
    if (c.menuEntry != -1)
      ToMainMenu();
    if (c.menuEntry >= 0)
      Choose(c.menuEntry);
    HeadlessDisplay::FunctionKey(2);
    std::vector<ManualBCInputWindow*> entries = OpenWindows<ManualBCInputWindow>();
    ASSERT_EQ(entries.size(), c.opens ? 1u : 0u) << c.name;
    if (c.opens) {
      EXPECT_EQ(HeadlessDisplay::ActiveWindow(), entries[0]) << c.name;
      const BRect frame = HeadlessDisplay::WindowFrame(entries[0]);
      EXPECT_FLOAT_EQ(frame.left, 261.5f) << c.name;
      EXPECT_FLOAT_EQ(frame.top, 333.5f) << c.name;
      EXPECT_FLOAT_EQ(frame.Width(), 500) << c.name;
      EXPECT_FLOAT_EQ(frame.Height(), 100) << c.name;
      HeadlessDisplay::PressKey(B_ESCAPE);  // closes only the entry window
      EXPECT_TRUE(OpenWindows<ManualBCInputWindow>().empty()) << c.name;
    }
  }
  EXPECT_TRUE(Requests().empty());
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
  EXPECT_EQ(state.focus, window->sellView->SaleList());
  EXPECT_GE(window->LastScanSound(), 0);
  std::vector<BMessage> sells = Posted(SELL_PRODUCT);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_STREQ(sells[0].GetString("barcode", ""), "4012");
  EXPECT_EQ(TimeOf(sells[0], "tradetime"), int64(kClock));
}

TEST_F(MainWindowTest, F9AndStrayKeysChangeNothing)
{
  const State before = Now();
  HeadlessDisplay::FunctionKey(9);
  HeadlessDisplay::FunctionKey(5);
  HeadlessDisplay::UnmappedKeyDown(91);
  HeadlessDisplay::PressKey(B_UP_ARROW);
  HeadlessDisplay::PressKey(B_ENTER);
  const State after = Now();
  EXPECT_EQ(after.screen, before.screen);
  EXPECT_EQ(after.sellPage, before.sellPage);
  EXPECT_EQ(after.status, before.status);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(OpenWindows<BWindow>().size(), 1u);
}

TEST_F(MainWindowTest, TheExpiryBringsBackTheScanPromptOnAnyScreen)
{
  OpenNewBasket();
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_EQ(Now().status, TRADE_SUCCESS_VIEW);
  ToMainMenu();
  Answer(BMessage(TRADE_TIME_EXPIRED));
  const State state = Now();
  EXPECT_EQ(state.status, STATUS_VIEW);
  EXPECT_EQ(state.screen, STACK_MAIN_VIEW);
}

TEST_F(MainWindowTest, TwoSavesWithinFiveSecondsShowThePromptFiveSecondsAfterTheFirst)
{
  auto lastTimerThread = [&] { return Locked([&] { return window->TradeTimer()->LastThread(); }); };
  OpenNewBasket();
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_EQ(Now().status, TRADE_SUCCESS_VIEW);
  const thread_id first = lastTimerThread();
  ASSERT_TRUE(timerClock.WaitForSleepers(1));
  timerClock.Advance(1500000);
  OpenNewBasket();
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_EQ(Now().status, TRADE_ABORT_VIEW);
  ASSERT_TRUE(timerClock.WaitForSleepers(2));

  timerClock.Advance(kTimerTime - 1500000 - 1);
  EXPECT_EQ(Now().status, TRADE_ABORT_VIEW) << "not before five seconds";
  timerClock.Advance(1);
  status_t result;
  ASSERT_EQ(wait_for_thread(first, &result), B_OK);
  EXPECT_EQ(Now().status, STATUS_VIEW) << "five seconds after the first save, though the second came later";
  EXPECT_NE(lastTimerThread(), first) << "the abort started a timer of its own";
}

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
  EXPECT_STREQ(Locked([&] { return std::string(window->sellView->SumText()); }).c_str(), "10.00");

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

TEST_F(MainWindowTest, AskedToCloseItQuitsTheApplicationWithoutExport)
{
  HeadlessDisplay::CloseRequest();
  app.WaitForEnd();  // the application's loop ends on the window's request
  std::vector<uint32> codes = sent->Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), uint32(B_QUIT_REQUESTED)), codes.end());
  EXPECT_TRUE(Requests().empty());  // no QUIT: the export belongs to the menu's entry
  EXPECT_FALSE(windowMessenger.IsValid());
}

}  // namespace

namespace {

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
      return window->sellView->SaleList()->RowsAddedCount();
    });
    ASSERT_TRUE(Idle());
    const uint64 added = Locked([&] { return window->sellView->SaleList()->RowsAddedCount(); }) - before;
    EXPECT_GE(added, uint64(lines)) << "the sale is shown afresh";
    EXPECT_LE(added, uint64(2 * lines)) << lines << " lines";
    EXPECT_EQ(RowCounts().size(), size_t(lines));
    EXPECT_EQ(Now().current, basket);
  }
}

}  // namespace

namespace {

// The notice line's strip on the screen and whether it stands there with its whole text.
struct NoticeOnScreen {
  NoticeLine::Kind kind;
  int32 orange;  // pixels of the strip in its own colour
  int32 ink;     // pixels of the text
  GlyphCount glyphs;
};

class MainWindowNoticeTest : public MainWindowTest {
protected:
  NoticeOnScreen Notice()
  {
    EXPECT_TRUE(Idle());
    NoticeLine* line = window->Notice();
    BRect screen;
    NoticeOnScreen seen;
    std::string text;
    BFont font;
    Locked([&] {
      seen.kind = line->Saying();
      screen = HeadlessDisplay::ViewFrame(line);
      text = line->Text();
      font = line->DrawnFont();
    });
    seen.orange = (screen.IntegerWidth() + 1) * (screen.IntegerHeight() + 1) - InkPixels(screen, kTradeSuccessColor);
    seen.ink = InkPixels(screen, kTradeSuccessColor, 8);
    seen.glyphs = GlyphPixels(font, text);
    return seen;
  }

  static void ExpectShownWhole(const NoticeOnScreen& seen)
  {
    EXPECT_GT(seen.orange, 1000) << "the strip is shown";
    EXPECT_GE(seen.ink, seen.glyphs.strong / 2) << "its text is drawn";
  }
};

TEST_F(MainWindowNoticeTest, ASaveThatWaitsIsShownAsWaitingUntilItsAnswer)
{
  struct Case {
    const char* name;
    bool answeredInTime;
  };
  for (const Case& c : {Case{"answered at once", true}, Case{"waiting for a lock", false}}) {
    SCOPED_TRACE(c.name);
    basket_f* basket = PageBackToApples(BasketSaved::kNo);
    HeadlessDisplay::PressKey(B_SPACE);
    ASSERT_EQ(Posted(SAVE_TRADE).size(), 1u);
    sent->Clear();
    ASSERT_TRUE(noticeClock.WaitForSleepers(1));
    BMessage saved(BASKET_SAVED);
    AddRecord(saved, "basket", basket, basket->serial);
    if (c.answeredInTime)
      Answer(saved);
    noticeClock.Advance(MainWindow::kSaveNoticeDelay - 1);
    EXPECT_EQ(Notice().kind, NoticeLine::Kind::kNone) << "not before the moment has passed";
    EXPECT_EQ(Notice().orange, 0);
    noticeClock.Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return Locked([&] { return window->Notice()->Saying(); }) != NoticeLine::Kind::kNone || c.answeredInTime; }));
    const NoticeOnScreen seen = Notice();
    if (c.answeredInTime) {
      EXPECT_EQ(seen.kind, NoticeLine::Kind::kNone);
      EXPECT_EQ(seen.orange, 0);
      continue;
    }
    EXPECT_EQ(seen.kind, NoticeLine::Kind::kSaving);
    EXPECT_STREQ(Locked([&] { return window->Notice()->Text(); }), "Verkauf wird gespeichert …");
    ExpectShownWhole(seen);
    Answer(saved);
    EXPECT_EQ(Now().status, TRADE_SUCCESS_VIEW);
    EXPECT_EQ(Notice().kind, NoticeLine::Kind::kNone);
    EXPECT_EQ(Notice().orange, 0) << "the answer takes the line away";
  }
}

// The user clicked the till behind an open editor and went back to selling: a scan then clicks,
// calls the editor to the front and says why it was not sold; once the editor is closed the
// line goes.
TEST_F(MainWindowNoticeTest, AScanKeptByAnOpenEditorClicksCallsItToTheFrontAndSaysWhy)
{
  ToMainMenu();
  Choose(1);
  Scan("777");
  std::vector<EditProductWindow*> editors = OpenWindows<EditProductWindow>();
  ASSERT_EQ(editors.size(), 1u);
  EditProductWindow* editor = editors[0];
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));

  HeadlessDisplay::Click(BPoint(20, 20));
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == window; }));
  ToMainMenu();
  Choose(0);
  ASSERT_EQ(Now().screen, STACK_SELL_VIEW);
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().front(), editor) << "the editor is never behind the till";

  const thread_id before = window->LastScanSound();
  sent->Clear();
  Scan("4001");
  EXPECT_TRUE(Posted(SELL_PRODUCT).empty());
  EXPECT_NE(window->LastScanSound(), before) << "the scan is heard";
  EXPECT_GE(window->LastScanSound(), 0);
  EXPECT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; })) << "the editor has the keys again";
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().front(), editor);
  const NoticeOnScreen seen = Notice();
  EXPECT_EQ(seen.kind, NoticeLine::Kind::kScanRefused);
  ExpectShownWhole(seen);
  EXPECT_EQ(Now().sellPage, WELCOME_VIEW) << "nothing was sold";

  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return OpenWindows<EditProductWindow>().empty(); }));
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == window; }));
  EXPECT_EQ(Notice().kind, NoticeLine::Kind::kNone);
  EXPECT_EQ(Notice().orange, 0);
}

}  // namespace

namespace {

// With no sale stored yet, the left arrow on the welcome page shows a new sale of today, as the
// right arrow does, never the heading's placeholder.
TEST_F(MainWindowTest, TheLeftArrowWithNoSalesShowsTodaysNewSale)
{
  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  ASSERT_EQ(Now().sellPage, SELL_VIEW);
  const std::string left = Locked([&] { return std::string(window->sellView->DateText()); });
  EXPECT_EQ(left.find("date"), std::string::npos) << left;
  EXPECT_EQ(Now().current, nullptr);
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_EQ(Now().sellPage, WELCOME_VIEW);
  HeadlessDisplay::PressKey(B_RIGHT_ARROW);
  ASSERT_EQ(Now().sellPage, SELL_VIEW);
  EXPECT_EQ(Locked([&] { return std::string(window->sellView->DateText()); }), left);
  EXPECT_FALSE(left.empty());
}

}  // namespace
