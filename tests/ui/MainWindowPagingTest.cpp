// Tests of the basket keys at the main window: paging through the stored sales and opening a new one.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowLocker.h"
#include "ui/MainWindow.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

// Drives the main window with arrow keys, space and escape through the headless display and checks
// which page and which sale it then shows. After a key press, the tests take a snapshot with Now()
// and compare its page and current basket. A null basket occurs both on the welcome page and in a
// new sale, so the page has to be checked along with it. Key order matters, because a press acts
// on the state the previous one left.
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
    // Requests() must reflect this key alone, not what an earlier case sent.
    sent->Clear();
    HeadlessDisplay::PressKey(c.key);
    const State state = Now();
    EXPECT_EQ(state.screen, STACK_SELL_VIEW) << c.name;
    EXPECT_EQ(state.sellPage, c.sellPage) << c.name;
    EXPECT_EQ(state.current, c.current) << c.name;
    // Comparing two bools also checks the negative case: after space the list must not have the
    // focus.
    EXPECT_EQ(state.focus == window->SalesScreen().SaleList(), c.focusOnList) << c.name;
    EXPECT_TRUE(Requests().empty()) << c.name;
    // Back to the welcome page without storing anything.
    if (state.sellPage == SELL_VIEW)
      HeadlessDisplay::PressKey(B_ESCAPE);
    // An assertion that stops the test, since the next case is only meaningful from the welcome
    // page.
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
  // Starting from second, the repeated keys test both ends: left at first stays there, and right
  // past second gives the new sale (null), where another right changes nothing. The final left
  // returns to second.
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
  // The steps end on second, whose single line has a count of 3.
  EXPECT_EQ(RowCounts(), std::vector<std::string>{"3"});
}

// With no sale stored yet, the left arrow on the welcome page shows a new sale of today, as the
// right arrow does, never the heading's placeholder.
TEST_F(MainWindowTest, TheLeftArrowWithNoSalesShowsTodaysNewSale)
{
  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  ASSERT_EQ(Now().sellPage, SELL_VIEW);
  // The text is copied into a string while the window is locked, so it can be compared after later
  // key presses.
  const std::string left = Locked([&] { return std::string(window->SalesScreen().DateText()); });
  EXPECT_EQ(left.find("date"), std::string::npos) << left;
  EXPECT_EQ(Now().current, nullptr);
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_EQ(Now().sellPage, WELCOME_VIEW);
  HeadlessDisplay::PressKey(B_RIGHT_ARROW);
  ASSERT_EQ(Now().sellPage, SELL_VIEW);
  EXPECT_EQ(Locked([&] { return std::string(window->SalesScreen().DateText()); }), left);
  // Without this, two empty texts would pass both the search for the placeholder and the
  // comparison.
  EXPECT_FALSE(left.empty());
}

}  // namespace
