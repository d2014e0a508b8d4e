// The whole till of a shop whose server cannot be reached: the sales screen says so at its foot
// and counts the sales that wait; a till alone shows no such line.

#include <gtest/gtest.h>

#include <string>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/ShopTillTest.h"
#include "tests/support/WaitUntil.h"
#include "ui/MainWindow.h"
#include "ui/SellView.h"

namespace {

using kit::HeadlessDisplay;

class ShopScreenTest : public ShopTillTest {
protected:
  ShopScreenTest() : ShopTillTest(ShopProducts()) {}

  static std::string NoticeOf(WholeTill& till)
  {
    std::string text;
    till.WithWindow([&](MainWindow& window) { text = window.SalesScreen().ShopNoticeText(); });
    return text;
  }

  // Pixels of the notice's ink (kTradeAbortColor, blended with the border) in the screen's
  // bottom 19 rows.
  static int InkAtTheFoot()
  {
    int ink = 0;
    for (int32 y = 768 - 19; y < 768; ++y) {
      for (int32 x = 0; x < 1024; ++x) {
        const rgb_color pixel = HeadlessDisplay::Pixel(x, y);
        ink += pixel.red > 120 && pixel.green < 120 ? 1 : 0;
      }
    }
    return ink;
  }
};

TEST_F(ShopScreenTest, ASalesScreenWithoutItsServerSaysSoAndCountsTheWaitingSales)
{
  // A server that is not there: no socket in this directory.
  dir.SetSetting("shopServer", "host=" + dir.Path() + " port=5432 dbname=ladora user=kasse");
  WholeTill till(dir.Path());
  ASSERT_TRUE(WaitUntil([&] { return NoticeOf(till) == "Keine Verbindung zum Laden-Server"; })) << NoticeOf(till);
  till.Idle();
  EXPECT_GT(InkAtTheFoot(), 50);

  till.Scan("4001");
  till.Press(B_SPACE);
  EXPECT_EQ(Stock("4001"), "9") << "the sale is stored in the till's own file all the same";
  EXPECT_TRUE(WaitUntil([&] { return NoticeOf(till) == "Keine Verbindung zum Laden-Server – 1 Verkauf wartet"; }))
    << NoticeOf(till);
}

TEST_F(ShopScreenTest, ATillAloneHasNoNoticeAtItsFoot)
{
  WholeTill till(dir.Path());
  till.Scan("4001");
  till.Press(B_SPACE);
  till.Idle();
  EXPECT_EQ(NoticeOf(till), "");
  EXPECT_EQ(InkAtTheFoot(), 0);
}

}  // namespace
