// The main window's input paths under pressure: input held during a save, scanner bursts and
// the framing key used as a modifier, each driven through the filters' clock seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/Constants.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordFields.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Scanner.h"
#include "tests/support/StruckKeys.h"
#include "tests/support/TestClock.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "ui/BarcodeFilter.h"
#include "ui/EditProductWindow.h"
#include "ui/HeldInputFilter.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

constexpr uint32 kClock = 1200000000;
constexpr bigtime_t kMs = 1000;

// The main window with a recording application object that answers nothing by itself, records
// under a guard, and every clock of its input in the test's hand: the held input's longest
// wait, the barcode filter's wake-up for typing, the status timer.
class MainWindowInputTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    app.HideCursor();
    app.Start();
    apple = records.Product("Apfel", "4001", 2.5f, 10);
    bread = records.Product("Brot", "4002", 1.25f, 5);
    window = new MainWindow(BRect(0, 0, 100, 100), "input test", settings, records.guard);
    window->TradeTimer()->SetClock(timerClock.Clock());
    window->HeldInput()->SetClock(heldClock.Clock());
    window->Barcodes()->SetClock(keyClock.Clock());
    messenger = BMessenger(window);
    window->sellView->SetBasketsList(&records.baskets);
    window->Show();
    ASSERT_TRUE(Idle());
  }

  void TearDown() override
  {
    CloseOtherWindows();
    if (messenger.LockTarget())
      window->Quit();
    app.Stop();
  }

  void CloseOtherWindows()
  {
    for (BWindow* other : HeadlessDisplay::WindowsFrontToBack()) {
      BMessenger otherMessenger(other);
      if (other != window && otherMessenger.LockTarget())
        other->Quit();
    }
    EXPECT_TRUE(Idle());
  }

  template <typename Fn>
  auto Locked(Fn fn)
  {
    WindowLocker lock(messenger, window);
    EXPECT_TRUE(lock.IsLocked());
    return fn();
  }

  bool Idle() { return HeadlessDisplay::WaitForIdle(); }

  // Characters held back by the barcode filter go on once its wake-up comes.
  void Settle()
  {
    ASSERT_TRUE(Idle());
    if (!Locked([&] { return window->Barcodes()->HoldsTyping(); }))
      return;
    keyClock.Advance(BarcodeFilter::kBurstWindow);
    ASSERT_TRUE(WaitUntil([&] { return !Locked([&] { return window->Barcodes()->HoldsTyping(); }); }));
    ASSERT_TRUE(Idle());
  }

  void Type(const char* text)
  {
    HeadlessDisplay::TypeText(text);
    Settle();
  }

  void Press(uint8 key)
  {
    HeadlessDisplay::PressKey(key);
    ASSERT_TRUE(Idle());
  }

  void Answer(BMessage message)
  {
    messenger.SendMessage(&message);
    ASSERT_TRUE(Idle());
  }

  // The application object's answer to the save it was asked for: the request names the basket
  // as the answer must.
  static BMessage Saved(const BMessage& request)
  {
    BMessage answer(request);
    answer.what = BASKET_SAVED;
    return answer;
  }

  // The application object's answer to a scan that made a new line.
  static BMessage Added(trade_info* line)
  {
    BMessage added(ADD_TRADE);
    AddRecord(added, "tradeinfo", line, line->serial);
    return added;
  }

  std::vector<BMessage> Posted(uint32 what)
  {
    EXPECT_TRUE(Idle());
    return sent->WithCode(what);
  }

  std::vector<int> Counts()
  {
    std::vector<int> counts;
    for (const BMessage& update : Posted(UPDATE_TRADE))
      counts.push_back(update.GetInt8("number", -1));
    return counts;
  }

  std::vector<std::string> Barcodes()
  {
    std::vector<std::string> barcodes;
    for (const BMessage& sell : Posted(SELL_PRODUCT))
      barcodes.push_back(sell.GetString("barcode", "<none>"));
    return barcodes;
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

  int32 Screen() { return Locked([&] { return window->ViewStack()->CurrentView(); }); }
  int32 SellPage() { return Locked([&] { return window->sellView->SalePage(); }); }
  bool Holding() { return Locked([&] { return window->HeldInput()->Holding(); }); }

  // A sale of two apples, not stored, paged back to: its line has the focus.
  basket_f* PageBackToApples()
  {
    basket_f* basket = records.Basket(1134979500, BasketSaved::kNo);
    records.Line(basket, apple, 2);
    Press(B_LEFT_ARROW);
    EXPECT_EQ(SellPage(), SELL_VIEW);
    return basket;
  }

  // Space on the sale on display; returns the save request once it is pending.
  BMessage SavePending()
  {
    Press(B_SPACE);
    std::vector<BMessage> saves = Posted(SAVE_TRADE);
    EXPECT_EQ(saves.size(), 1u);
    sent->Clear();
    return saves.empty() ? BMessage() : saves.back();
  }

  // "Verkauf" from the main menu, as the menu's list sends it.
  void ChooseFromMenu(int32 index)
  {
    BMessage chosen(MAIN_MENU_MSG);
    chosen.AddPointer("source", window->MainMenu()->listView);
    chosen.AddInt32("index", index);
    Answer(chosen);
  }

  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{120s, "main window input test"};
  TestClock clock{kClock};
  ManualTimerClock timerClock;
  ManualTimerClock heldClock;
  ManualTimerClock keyClock;
  HeldRecords records;  // outlives the window
  config settings;
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  RecordingApplication app{"application/x-vnd.ladora-input-test", sent};
  MainWindow* window = nullptr;
  BMessenger messenger;
  Scanner scanner;
  product_f* apple = nullptr;
  product_f* bread = nullptr;
};

// Keys typed during a save are applied when its answer comes, which may be in the middle of the
// next scan: they act as the keys they were, never as part of that barcode, and the till sells
// on.
TEST_F(MainWindowInputTest, KeysHeldDuringASaveNeverJoinAScanThatOverlapsTheAnswer)
{
  PageBackToApples();
  const BMessage save = SavePending();
  Type("1");
  Press(B_BACKSPACE);
  Press(B_DOWN_ARROW);
  ASSERT_TRUE(Holding());
  ASSERT_TRUE(sent->Codes().empty());

  ASSERT_TRUE(scanner.Open());
  scanner.Type("40");
  ASSERT_TRUE(Idle());
  Answer(Saved(save));
  scanner.Type("02");
  scanner.Close();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Barcodes(), std::vector<std::string>{"4002"});
  // All that was held is applied; only the scan's line is still awaited (no answer comes here).
  EXPECT_EQ(Locked([&] { return window->HeldInput()->HeldCount(); }), 0u);
  EXPECT_FALSE(Locked([&] { return window->HeldInput()->AwaitsSave(); }));

  // Selling goes on: the next scan is read, escape aborts and nothing waits any more.
  ASSERT_TRUE(scanner.Scan("4003"));
  EXPECT_EQ(Barcodes(), (std::vector<std::string>{"4002", "4003"}));
  Press(B_ESCAPE);
  EXPECT_EQ(SellPage(), WELCOME_VIEW);
  EXPECT_EQ(Locked([&] { return window->sellView->StatusPage(); }), TRADE_ABORT_VIEW);
  EXPECT_FALSE(Holding());
}

// A scan and then a digit during a save: after the answer the scan starts the next sale, and the
// digit waits for the line the scan makes, whose count it then sets.
TEST_F(MainWindowInputTest, AScanAndADigitHeldDuringASaveSetTheNewLinesCount)
{
  PageBackToApples();
  const BMessage save = SavePending();
  ASSERT_TRUE(scanner.Scan("4002"));
  Type("7");
  ASSERT_TRUE(sent->Codes().empty());

  Answer(Saved(save));
  EXPECT_EQ(Barcodes(), std::vector<std::string>{"4002"});
  EXPECT_TRUE(Counts().empty()) << "the digit waits for the scanned line";
  EXPECT_EQ(SellPage(), SELL_VIEW);

  basket_f* next = records.Basket(int32(kClock), BasketSaved::kNo);
  trade_info* line = records.Line(next, bread, 1);
  Answer(Added(line));
  std::vector<BMessage> updates = Posted(UPDATE_TRADE);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].GetInt8("number", -1), 7);
  EXPECT_EQ(updates[0].GetPointer("tradeinfo"), line);
  EXPECT_FALSE(Holding());
}

// Two scans in quick succession and a digit before their lines show, no save pending: the scans
// go on at once (each heard), the digit waits for both answers and sets the second line's count.
TEST_F(MainWindowInputTest, ADigitAfterTwoScansInFlightSetsTheSecondLinesCount)
{
  PageBackToApples();
  ASSERT_TRUE(scanner.Scan("4001"));
  ASSERT_TRUE(scanner.Scan("4002"));
  Type("7");
  EXPECT_EQ(Barcodes(), (std::vector<std::string>{"4001", "4002"}));
  EXPECT_TRUE(Counts().empty()) << "the digit waits for the scanned lines";

  basket_f* next = records.Basket(int32(kClock), BasketSaved::kNo);
  std::vector<trade_info*> lines = {records.Line(next, apple, 1), records.Line(next, bread, 1)};
  for (trade_info* line : lines) {
    EXPECT_TRUE(Counts().empty()) << "not before the last scan's line";
    Answer(Added(line));
  }
  std::vector<BMessage> updates = Posted(UPDATE_TRADE);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].GetInt8("number", -1), 7);
  EXPECT_EQ(updates[0].GetPointer("tradeinfo"), lines[1]);
  EXPECT_FALSE(Holding());
}

// A scan whose answer never comes: space behind it waits at most the longest wait; escape, which
// leaves the sale, goes on at once and ends the wait. The keyboard is never dead.
TEST_F(MainWindowInputTest, InputBehindAnUnansweredScanGoesOnAfterTheLongestWaitOrEscape)
{
  enum class Ending { kLongestWait, kEscape };
  for (Ending ending : {Ending::kLongestWait, Ending::kEscape}) {
    SCOPED_TRACE(ending == Ending::kLongestWait ? "longest wait" : "escape");
    sent->Clear();
    PageBackToApples();
    ASSERT_TRUE(scanner.Scan("4002"));
    if (ending == Ending::kLongestWait) {
      Press(B_SPACE);
      ASSERT_TRUE(Holding());
      EXPECT_TRUE(Posted(SAVE_TRADE).empty()) << "space waits for the scan's line";
      ASSERT_TRUE(heldClock.WaitForSleepers(1));
      heldClock.Advance(HeldInputFilter::kLongestWait);
      ASSERT_TRUE(WaitUntil([&] { return !sent->WithCode(SAVE_TRADE).empty(); }));
      EXPECT_EQ(Posted(SAVE_TRADE).size(), 1u) << "the sale on display is saved";
      Answer(Saved(Posted(SAVE_TRADE).back()));
    } else {
      Press(B_ESCAPE);
      EXPECT_FALSE(Holding());
      EXPECT_EQ(Locked([&] { return window->sellView->StatusPage(); }), TRADE_ABORT_VIEW);
    }
    EXPECT_EQ(SellPage(), WELCOME_VIEW);
    EXPECT_FALSE(Holding());
  }
}

// An answer that never comes holds the input no longer than a save can take; then it acts on
// what is on display.
TEST_F(MainWindowInputTest, HeldInputIsAppliedAfterTheLongestWaitWithoutAnAnswer)
{
  PageBackToApples();
  const BMessage save = SavePending();
  Type("5");
  ASSERT_TRUE(heldClock.WaitForSleepers(1));
  heldClock.Advance(HeldInputFilter::kLongestWait - 1);
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(Holding());
  heldClock.Advance(1);
  ASSERT_TRUE(WaitUntil([&] { return !sent->WithCode(UPDATE_TRADE).empty(); }));
  EXPECT_EQ(Counts(), std::vector<int>{5});
  EXPECT_FALSE(Holding());

  // The answer that comes late still ends the sale.
  Answer(Saved(save));
  EXPECT_EQ(SellPage(), WELCOME_VIEW);
}

// A key monkey over the held path: saves pending and answered at random moments, scans that
// overlap the answers, digits, arrows, stray framing keys, Ctrl+C. Whatever came, no barcode is
// ever made of other keys, and at the end nothing is held and a scan sells.
TEST_F(MainWindowInputTest, AKeyMonkeyOverTheHeldPathNeverStopsTheTill)
{
  records.Line(records.Basket(1134979500, BasketSaved::kNo), apple, 2);
  records.Line(records.Basket(1134979600, BasketSaved::kYes), bread, 3);
  const std::vector<std::string> barcodes = {"4001", "4002", "4003", "9001"};
  std::mt19937 random(20270103);
  size_t answered = 0;
  auto answerSaves = [&] {
    const std::vector<BMessage> saves = sent->WithCode(SAVE_TRADE);
    for (; answered < saves.size(); ++answered) {
      BMessage answer = Saved(saves[answered]);
      messenger.SendMessage(&answer);
    }
  };
  // Keys that a person struck a moment ago, so that no scan after them is taken for theirs.
  auto longAgo = [] { return system_time() - BarcodeFilter::kLongestPause - 1000; };

  for (int step = 0; step < 400; ++step) {
    const std::string& barcode = barcodes[random() % barcodes.size()];
    switch (random() % 13) {
      case 0: HeadlessDisplay::PressKey(B_LEFT_ARROW); break;
      case 1: HeadlessDisplay::PressKey(B_RIGHT_ARROW); break;
      case 2: HeadlessDisplay::PressKey(B_SPACE); break;
      case 3: HeadlessDisplay::TypeText(std::to_string(random() % 10).c_str()); break;
      case 4: HeadlessDisplay::PressKey(B_BACKSPACE); break;
      case 5: HeadlessDisplay::PressKey(random() % 2 ? B_DOWN_ARROW : B_UP_ARROW); break;
      case 6: scanner.Strike(barcode); break;
      case 7:
        scanner.Open();
        scanner.Type(barcode.substr(0, 2));
        answerSaves();
        scanner.Type(barcode.substr(2));
        scanner.Close();
        break;
      case 8: answerSaves(); break;
      case 9: keyClock.Advance(BarcodeFilter::kBurstWindow); break;
      case 10: StruckKeys::Unmapped(PRE_POST_FIX, longAgo()); break;
      case 11: {
        const bigtime_t when = longAgo();
        StruckKeys::Unmapped(PRE_POST_FIX, when);
        StruckKeys::Letter('c', when + kMs, B_CONTROL_KEY | B_LEFT_CONTROL_KEY);
        break;
      }
      case 12: heldClock.Advance(random() % 2 ? HeldInputFilter::kLongestWait : 1000 * kMs); break;
      default: break;
    }
    if (step % 8 == 0) {
      ASSERT_TRUE(Idle()) << "step " << step;
      if (Screen() == STACK_MAIN_VIEW)
        ChooseFromMenu(0);
    }
  }

  // Whatever is still waiting gets its answer or its time.
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(Idle());
    answerSaves();
    keyClock.Advance(BarcodeFilter::kBurstWindow);
    heldClock.Advance(HeldInputFilter::kLongestWait);
    ASSERT_TRUE(Idle());
    if (!Holding() && !Locked([&] { return window->Barcodes()->HoldsTyping(); }) &&
        answered == sent->WithCode(SAVE_TRADE).size())
      break;
  }
  EXPECT_FALSE(Holding());
  EXPECT_FALSE(Locked([&] { return window->Barcodes()->HoldsTyping(); }));
  const std::set<std::string> scanned(barcodes.begin(), barcodes.end());
  for (const std::string& sold : Barcodes())
    EXPECT_TRUE(scanned.count(sold)) << "a barcode made of other keys: " << sold;

  if (Screen() == STACK_MAIN_VIEW)
    ChooseFromMenu(0);
  sent->Clear();
  ASSERT_TRUE(scanner.Scan("4009"));
  EXPECT_EQ(Barcodes(), std::vector<std::string>{"4009"});
}

// A person's digits set counts as they always did, whatever their pace; so many characters so
// fast that only a scanner strikes them are a scan and set nothing.
TEST_F(MainWindowInputTest, DigitsAtAPersonsPaceSetCountsAndAtAScannersSetNothing)
{
  struct Case {
    const char* name;
    const char* digits;
    bigtime_t apart;
    std::vector<int> counts;
  };
  const std::vector<Case> cases = {
    {"one digit", "3", 0, {3}},
    {"two digits 100 ms apart", "12", 100 * kMs, {1, 12}},
    {"two digits typed fast", "12", 20 * kMs, {1, 12}},
    {"three digits typed fast", "123", 15 * kMs, {1, 12, 3}},
    {"four digits at a scanner's pace", "1234", 5 * kMs, {}},
    {"a barcode's thirteen digits", "4001234567890", 5 * kMs, {}},
  };
  PageBackToApples();
  bigtime_t when = system_time();
  for (const Case& c : cases) {
    sent->Clear();
    for (const char* digit = c.digits; *digit; ++digit) {
      const char text[2] = {*digit, 0};
      StruckKeys::Text(text, when, 0);
      when += c.apart;
      // A person's pace: the wake-up for each digit comes before the next one.
      if (c.apart >= BarcodeFilter::kBurstWindow)
        Settle();
    }
    Settle();
    EXPECT_EQ(Counts(), c.counts) << c.name;
    EXPECT_TRUE(sent->WithCode(REMOVE_TRADE).empty()) << c.name;
    EXPECT_TRUE(Barcodes().empty()) << c.name << ": no Enter, no barcode";
    clock.Advance(10);  // no two-digit count across the cases
    when = std::max(system_time(), when + BarcodeFilter::kLongestPause + 1);
  }
}

// Where the assistant may be when a scanner with its factory settings (characters, then Enter)
// is used, or when the left Control key is pressed as a modifier or by mistake.
struct Page {
  const char* name;
  std::function<void()> enter;
  std::function<void()> leave;
};

class ScannerOnEveryPageTest : public MainWindowInputTest {
protected:
  std::vector<Page> Pages()
  {
    return {
      {"welcome page", [] {},
       [this] {
         if (SellPage() == SELL_VIEW)
           Press(B_ESCAPE);
       }},
      {"sale page with a line", [this] { Press(B_LEFT_ARROW); }, [this] { Press(B_ESCAPE); }},
      {"main menu", [this] { Press(B_ESCAPE); }, [this] { ChooseFromMenu(0); }},
      {"product overview",
       [this] {
         Press(B_ESCAPE);
         ChooseFromMenu(1);
       },
       [this] {
         Press(B_ESCAPE);
         ChooseFromMenu(0);
       }},
    };
  }

  // What a barcode did on the page: sold (on the sales screen), an editor opened (on the product
  // overview), or only the click (on the main menu).
  bool BarcodeRead(const std::string& barcode, thread_id soundBefore)
  {
    EXPECT_TRUE(Idle());
    if (window->LastScanSound() == soundBefore)
      return false;
    const std::vector<std::string> sold = Barcodes();
    bool editor = false;
    for (BWindow* w : HeadlessDisplay::WindowsFrontToBack())
      editor = editor || dynamic_cast<EditProductWindow*>(w) != nullptr;
    CloseOtherWindows();
    switch (Screen()) {
      case STACK_SELL_VIEW: return sold == std::vector<std::string>{barcode};
      case STACK_PRODUCT_VIEW: return editor && sold.empty();
      default: return sold.empty();
    }
  }

  void SetUpLine()
  {
    records.Line(records.Basket(1134979500, BasketSaved::kNo), apple, 2);
  }
};

TEST_F(ScannerOnEveryPageTest, AFactorySetScannerNeverChangesACountAndWithEnterIsRead)
{
  SetUpLine();
  Scanner factory(5 * kMs);
  for (const Page& page : Pages()) {
    for (const Scanner::Ending ending : {Scanner::Ending::kNone, Scanner::Ending::kEnter}) {
      const bool withEnter = ending == Scanner::Ending::kEnter;
      page.enter();
      sent->Clear();
      const thread_id sound = window->LastScanSound();
      const int32 screen = Screen();
      factory.Burst("4001234567890", ending);
      Settle();
      EXPECT_TRUE(sent->WithCode(UPDATE_TRADE).empty()) << page.name << (withEnter ? " with Enter" : "");
      EXPECT_TRUE(sent->WithCode(REMOVE_TRADE).empty()) << page.name;
      if (screen == STACK_SELL_VIEW && SellPage() == SELL_VIEW && !withEnter) {
        EXPECT_EQ(RowCounts(), std::vector<std::string>{"2"}) << page.name;
      }
      EXPECT_EQ(BarcodeRead("4001234567890", sound), withEnter) << page.name << (withEnter ? " with Enter" : "");
      page.leave();
      ASSERT_EQ(Screen(), STACK_SELL_VIEW) << page.name;
      ASSERT_EQ(SellPage(), WELCOME_VIEW) << page.name;
    }
  }
}

TEST_F(ScannerOnEveryPageTest, TheControlKeyAsAModifierOrAloneLeavesTheNextScanAScan)
{
  SetUpLine();
  struct Chord {
    const char* name;
    std::function<void(bigtime_t)> strike;
  };
  const std::vector<Chord> chords = {
    {"a lone Ctrl", [](bigtime_t when) { StruckKeys::Unmapped(PRE_POST_FIX, when); }},
    {"Ctrl+C",
     [](bigtime_t when) {
       StruckKeys::Unmapped(PRE_POST_FIX, when);
       StruckKeys::Letter('c', when + kMs, B_CONTROL_KEY | B_LEFT_CONTROL_KEY);
     }},
    {"Ctrl+Alt+F2",
     [](bigtime_t when) {
       StruckKeys::Unmapped(PRE_POST_FIX, when);
       StruckKeys::Unmapped(0x5d, when + kMs, B_CONTROL_KEY | B_LEFT_CONTROL_KEY);
       StruckKeys::Function(2, when + 2 * kMs, B_CONTROL_KEY | B_LEFT_CONTROL_KEY | B_COMMAND_KEY);
     }},
  };
  for (const Page& page : Pages()) {
    for (const Chord& chord : chords) {
      page.enter();
      sent->Clear();
      const int32 screen = Screen();
      chord.strike(system_time() - BarcodeFilter::kLongestPause - 10 * kMs);
      ASSERT_TRUE(Idle());
      // F2 did what F2 does: the manual-entry window opened, except on the main menu.
      bool manualEntry = false;
      for (BWindow* w : HeadlessDisplay::WindowsFrontToBack())
        manualEntry = manualEntry || dynamic_cast<ManualBCInputWindow*>(w) != nullptr;
      EXPECT_EQ(manualEntry, std::string(chord.name) == "Ctrl+Alt+F2" && screen != STACK_MAIN_VIEW)
        << page.name << ", " << chord.name;
      CloseOtherWindows();

      const thread_id sound = window->LastScanSound();
      ASSERT_TRUE(scanner.Scan("4002"));
      EXPECT_TRUE(BarcodeRead("4002", sound)) << page.name << ", " << chord.name;
      EXPECT_TRUE(sent->WithCode(UPDATE_TRADE).empty()) << page.name << ", " << chord.name;
      page.leave();
      ASSERT_EQ(SellPage(), WELCOME_VIEW) << page.name << ", " << chord.name;
    }
  }
}

// The barcode entry window and the product editor have no barcode reading of their own: a
// factory-set scanner types into their field there, as before, and changes no count; Enter in
// the barcode entry sends what it holds as a barcode.
TEST_F(ScannerOnEveryPageTest, AFactorySetScannerTypesIntoTheBarcodeEntryAndTheEditor)
{
  SetUpLine();
  Scanner factory(5 * kMs);
  auto front = [] { return HeadlessDisplay::WindowsFrontToBack().front(); };
  auto focusedText = [](BWindow* w) {
    BMessenger frontMessenger(w);
    WindowLocker lock(frontMessenger, w);
    auto* text = dynamic_cast<BTextView*>(w->CurrentFocus());
    return text ? std::string(text->Text()) : std::string("<no text field>");
  };

  for (const Scanner::Ending ending : {Scanner::Ending::kNone, Scanner::Ending::kEnter}) {
    const bool withEnter = ending == Scanner::Ending::kEnter;
    sent->Clear();
    HeadlessDisplay::FunctionKey(2);
    ASSERT_TRUE(Idle());
    BWindow* entry = front();
    ASSERT_NE(dynamic_cast<ManualBCInputWindow*>(entry), nullptr);
    factory.Burst("4001234567890", ending);
    ASSERT_TRUE(Idle());
    if (withEnter) {
      EXPECT_EQ(Barcodes(), std::vector<std::string>{"4001234567890"}) << "sent as a barcode";
    } else {
      EXPECT_EQ(focusedText(entry), "4001234567890");
      EXPECT_TRUE(Barcodes().empty());
    }
    EXPECT_TRUE(sent->WithCode(UPDATE_TRADE).empty()) << (withEnter ? "with Enter" : "without");
    CloseOtherWindows();
    if (SellPage() == SELL_VIEW)
      Press(B_ESCAPE);
  }

  // An editor, opened by a scan on the product overview: the characters go into its field.
  Press(B_ESCAPE);
  ChooseFromMenu(1);
  ASSERT_TRUE(scanner.Scan("4001"));
  BWindow* editor = front();
  ASSERT_NE(dynamic_cast<EditProductWindow*>(editor), nullptr);
  const std::string before = focusedText(editor);
  sent->Clear();
  factory.Burst("123456", Scanner::Ending::kNone);
  ASSERT_TRUE(Idle());
  const std::string after = focusedText(editor);
  EXPECT_NE(after.find("123456"), std::string::npos) << before << " -> " << after;
  EXPECT_EQ(after.size(), before.size() + 6);
  EXPECT_TRUE(sent->Codes().empty());
  CloseOtherWindows();
}

}  // namespace
