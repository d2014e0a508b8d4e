// Tests of the main window's barcode filter: digits at a person's and a scanner's pace, a scanner
// with its factory settings and the framing key used as a modifier, on every page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowInputFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Scanner.h"
#include "tests/support/StruckKeys.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowLocker.h"
#include "ui/BarcodeFilter.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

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
