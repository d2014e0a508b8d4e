// Tests of saving a sale at the main window: input held while a save is pending, failed saves and
// backups, the thank-you's timing and the notice line while a save waits.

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
#include "kit/interface/Alert.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordFields.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/Scanner.h"
#include "tests/support/TestClock.h"
#include "tests/support/TextInk.h"
#include "tests/support/TimeField.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/NoticeLine.h"
#include "ui/ProductView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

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
  EXPECT_NE(state.focus, window->SalesScreen().SaleList());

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
  EXPECT_TRUE(Locked([&] { return SameColor(window->SalesScreen().SaleList()->Color(B_COLOR_BACKGROUND), kModifiedColor); }));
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
