// Tests of the main window's held input: keys and scans that come during a save or behind an
// unanswered scan act once the answer or the longest wait comes, each driven through the clock seams.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowInputFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Scanner.h"
#include "tests/support/StruckKeys.h"
#include "tests/support/TestClock.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowLocker.h"
#include "ui/BarcodeFilter.h"
#include "ui/HeldInputFilter.h"
#include "ui/MainWindow.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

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
  EXPECT_EQ(Locked([&] { return window->SalesScreen().StatusPage(); }), TRADE_ABORT_VIEW);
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
      EXPECT_EQ(Locked([&] { return window->SalesScreen().StatusPage(); }), TRADE_ABORT_VIEW);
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

}  // namespace
