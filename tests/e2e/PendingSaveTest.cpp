// A whole-till test of a sale that waits for another program's database lock and is then stored.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/ShopTillTest.h"
#include "tests/support/TextInk.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "ui/MainWindow.h"
#include "ui/NoticeLine.h"
#include "ui/Theme.h"

// The whole till while another program holds the database's write lock: the sale waits to be
// stored, and once a moment has passed the screen says so until the store answers.

using namespace std::chrono_literals;
using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class PendingSaveTest : public ShopTillTest {
protected:
  PendingSaveTest() : ShopTillTest(ShopProducts(2)) {}

  // The notice line's strip on the screen, in the line's own colour, with ink on it.
  struct Strip {
    int32 orange = 0;
    int32 ink = 0;
  };
  Strip OnScreen(WholeTill& till)
  {
    BRect frame;
    till.WithWindow([&](MainWindow& window) { frame = HeadlessDisplay::ViewFrame(window.Notice()); });
    Strip strip;
    if (!frame.IsValid())
      return strip;
    const int32 area = (frame.IntegerWidth() + 1) * (frame.IntegerHeight() + 1);
    strip.orange = area - InkPixels(frame, kTradeSuccessColor);
    strip.ink = InkPixels(frame, kTradeSuccessColor, 8);
    return strip;
  }

  NoticeLine::Kind Saying(WholeTill& till)
  {
    NoticeLine::Kind kind = NoticeLine::Kind::kNone;
    till.WithWindow([&](MainWindow& window) { kind = window.Notice()->Saying(); });
    return kind;
  }
};

TEST_F(PendingSaveTest, ASaleWaitingForALockIsSaidToBeSavedUntilItIsStored)
{
  OtherProgramLock other(Db());
  StartupOptions options;
  options.programDirectory = dir.Path();
  options.busyTimeout = 60s;  // the save waits for the other program, however long the test takes
  WholeTill till(std::move(options));
  till.Scan("4001");
  ASSERT_EQ(till.SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}}));
  ASSERT_TRUE(other.Take());

  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(till.NoticeClock().WaitForSleepers(1));
  till.NoticeClock().Advance(MainWindow::kSaveNoticeDelay - 1);
  EXPECT_EQ(Saying(till), NoticeLine::Kind::kNone) << "not within the first moment";
  till.NoticeClock().Advance(1);
  ASSERT_TRUE(WaitUntil([&] { return Saying(till) == NoticeLine::Kind::kSaving; }));
  // The application object is still waiting for the lock: the screen is looked at as it is.
  ASSERT_TRUE(WaitUntil([&] {
    const Strip strip = OnScreen(till);
    return strip.orange > 10000 && strip.ink > 300;
  })) << "\"" << NoticeLine::kSavingText << "\" on the screen";

  ASSERT_TRUE(other.Release());
  till.Idle();
  EXPECT_EQ(till.StatusPage(), TRADE_SUCCESS_VIEW) << "stored once the lock was gone";
  EXPECT_EQ(Saying(till), NoticeLine::Kind::kNone);
  EXPECT_EQ(OnScreen(till).orange, 0) << "the line is gone with the answer";
}

}  // namespace
