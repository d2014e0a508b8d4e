// Tests of the main window's screens: the welcome page at start, the menu, Escape, the function keys,
// the status timer's expiry and the close request.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/storage/Entry.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/ProductView.h"
#include "ui/QuorStackView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"
#include "ui/TradeTimeSource.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

// The start state comes in three layers: the window's shape, the stack with its three pages, and
// the status as the fixture reads it.
TEST_F(MainWindowTest, CoversTheScreenAndStartsOnTheWelcomePage)
{
  // The window runs a thread of its own, so its views are read under its lock.
  Locked([&] {
    // BRect edges are inclusive: 0 to 1023 and 0 to 767 make 1024 by 768 pixels.
    EXPECT_EQ(window->Frame(), BRect(0, 0, 1023, 767));
    EXPECT_EQ(window->Look(), B_NO_BORDER_WINDOW_LOOK);
    EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);
    EXPECT_TRUE(window->Flags() & B_NOT_MOVABLE);
    EXPECT_STREQ(window->Title(), "testapp");

    QuorStackView* stack = window->ViewStack();
    EXPECT_STREQ(stack->Name(), "view stack");
    EXPECT_EQ(stack->Frame(), window->Bounds());
    EXPECT_EQ(stack->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    // The loop below calls through ChildAt(0) to ChildAt(2), so a wrong count must stop here. The
    // ASSERT returns from this lambda only; the checks after it still run.
    ASSERT_EQ(stack->CountChildren(), 3);
    // The STACK_ constants double as child indexes, so adding the pages in another order would
    // show the wrong page for a constant.
    EXPECT_EQ(stack->ChildAt(STACK_PRODUCT_VIEW), window->Products());
    EXPECT_EQ(stack->ChildAt(STACK_SELL_VIEW), &window->SalesScreen());
    EXPECT_EQ(stack->ChildAt(STACK_MAIN_VIEW), window->MainMenu());
    for (int32 i = 0; i < 3; ++i)
      EXPECT_EQ(stack->ChildAt(i)->Frame(), window->Bounds()) << i;
    // The three pages cover the same area, so exactly one may be visible.
    EXPECT_TRUE(window->Products()->IsHidden());
    EXPECT_TRUE(window->MainMenu()->IsHidden());
    EXPECT_FALSE(window->SalesScreen().IsHidden());
  });
  const State state = Now();
  EXPECT_EQ(state.screen, STACK_SELL_VIEW);
  EXPECT_EQ(state.sellPage, WELCOME_VIEW);
  EXPECT_EQ(state.status, STATUS_VIEW);
  EXPECT_TRUE(state.cursorHidden);
  // No scan sound has been started yet; a real thread id is 0 or more.
  EXPECT_EQ(window->LastScanSound(), -1);
}

// The basket is paged back to as unsaved, so the test can tell an abort from a save: Escape must
// post no request and leave the line's count at 2.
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
  // With the sale aborted, 7 must not become the count of the line that was on screen before.
  HeadlessDisplay::TypeText("7");
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MainWindowTest, EscapeLeavesTheWelcomePageAndTheProductsForTheMenu)
{
  BView* menu = window->MainMenu()->listView;
  BView* products = window->Products()->Table();
  const auto escape = [] { HeadlessDisplay::PressKey(B_ESCAPE); };
  // Each step starts on the screen the step before it left, so the order of the rows matters:
  // welcome page, menu, menu again, products, menu.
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
  // The pointer is checked on the display too, not only in the state the fixture reports.
  EXPECT_FALSE(HeadlessDisplay::IsCursorHidden());

  // Escape leads from the products to the menu, not to the sale, so the way to the sales screen
  // takes a menu choice as well.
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
  // The window only posts the request and stays on the menu; ending the program is up to the
  // receiver.
  EXPECT_EQ(Requests(), std::vector<uint32>{QUIT});
  EXPECT_TRUE(Posted(QUIT)[0].IsEmpty());
  EXPECT_EQ(Now().screen, STACK_MAIN_VIEW);
}

TEST_F(MainWindowTest, BasketKeysDoNothingOnTheMenuAndTheProductOverview)
{
  product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
  // A basket must exist here: on the welcome page the left arrow would page back to it, and
  // without one the keys would have nothing to change on any screen.
  records.Line(records.Basket(1134979500, BasketSaved::kYes), apple, 2);
  // The menu has to come first, because Choose(1) in the second round starts from the menu that
  // the first round leaves open.
  for (int32 screen : {STACK_MAIN_VIEW, STACK_PRODUCT_VIEW}) {
    if (screen == STACK_PRODUCT_VIEW)
      Choose(1);
    else
      ToMainMenu();
    for (uint8 key : {B_LEFT_ARROW, B_RIGHT_ARROW, B_SPACE}) {
      HeadlessDisplay::PressKey(key);
      const State state = Now();
      // A uint8 would be streamed as a character, and the arrow keys are control characters, so
      // the key is printed as a number.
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
  // Its address stands for a sender that is not the menu's list. It points to no view, so the
  // window may compare it but must not use it as one.
  int32 foreign = 0;
  struct Case {
    const char* name;
    const void* source;
    bool withSource;
    int32 index;
  };
  // The menu has entries 0 to 2, so 3 is the first index past the end. The cases with a missing or
  // foreign source use index 0, which from the real list would open the sales screen; only the
  // source can be what stops them.
  const std::vector<Case> cases = {
    {"no source", nullptr, false, 0}, {"index -1", list, true, -1},   {"index past the end", list, true, 3},
    {"no index", list, true, -99},    {"foreign source", &foreign, true, 0},
  };
  for (const Case& c : cases) {
    BMessage message(MAIN_MENU_MSG);
    if (c.withSource)
      message.AddPointer("source", c.source);
    // -99 marks a message without the field, since -1 is itself a value to be sent.
    if (c.index != -99)
      message.AddInt32("index", c.index);
    Answer(message);
    const State state = Now();
    EXPECT_EQ(state.screen, STACK_MAIN_VIEW) << c.name;
    EXPECT_FALSE(state.cursorHidden) << c.name;
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MainWindowTest, F2OpensTheManualEntryExceptOnTheMenu)
{
  struct Case {
    const char* name;
    // -2 opens the menu and chooses nothing; 0 or more also chooses that entry.
    int32 menuEntry;  // -1: stay on the welcome page
    bool opens;
  };
  // All cases use one window, and nothing here leads back to the welcome page, so its case must
  // stay first.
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
    // An ASSERT, because entries[0] is read next.
    ASSERT_EQ(entries.size(), c.opens ? 1u : 0u) << c.name;
    if (c.opens) {
      EXPECT_EQ(HeadlessDisplay::ActiveWindow(), entries[0]) << c.name;
      const BRect frame = HeadlessDisplay::WindowFrame(entries[0]);
      // Centred on the main window's frame: (1023 - 500) / 2 = 261.5 and (767 - 100) / 2 = 333.5.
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
  // The one window is the main window itself, so no key opened another.
  EXPECT_EQ(OpenWindows<BWindow>().size(), 1u);
}

TEST_F(MainWindowTest, TheExpiryBringsBackTheScanPromptOnAnyScreen)
{
  OpenNewBasket();
  HeadlessDisplay::PressKey(B_SPACE);
  // Without this the test could pass for nothing, as the status page is STATUS_VIEW at the start
  // too.
  ASSERT_EQ(Now().status, TRADE_SUCCESS_VIEW);
  ToMainMenu();
  // The expiry message is delivered directly, so the test does not wait for the timer. It changes
  // the status page and leaves the menu in front.
  Answer(BMessage(TRADE_TIME_EXPIRED));
  const State state = Now();
  EXPECT_EQ(state.status, STATUS_VIEW);
  EXPECT_EQ(state.screen, STACK_MAIN_VIEW);
}

TEST_F(MainWindowTest, AskedToCloseItQuitsTheApplicationWithoutExport)
{
  HeadlessDisplay::CloseRequest();
  // This wait comes before the codes are read, so that the quit request has been handled by then.
  app.WaitForEnd();  // the application's loop ends on the window's request
  std::vector<uint32> codes = sent->Codes();
  // Other messages may have been recorded as well, so the code is searched for rather than
  // compared with the whole list.
  EXPECT_NE(std::find(codes.begin(), codes.end(), uint32(B_QUIT_REQUESTED)), codes.end());
  EXPECT_TRUE(Requests().empty());  // no QUIT: the export belongs to the menu's entry
  // The window's looper is gone too, not just hidden.
  EXPECT_FALSE(messenger.IsValid());
}

}  // namespace
