// Whole-till tests of keys that come after a scan but before the scan's line is on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/Scanner.h"
#include "tests/support/ShopTillTest.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "ui/BarcodeFilter.h"
#include "ui/HeldInputFilter.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

// The scan's answer is kept back by a real cause: Seife is withdrawn from sale, and putting it
// back on sale writes to the database while another program holds its write lock. Until the
// lock goes, the application object does not answer the scan.

using namespace std::chrono_literals;
using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class ScanInFlightTest : public ShopTillTest {
protected:
  ScanInFlightTest() : ShopTillTest(ShopProducts(4)) {}

  // The till with the held input's longest wait on a clock only the test moves, so a slow
  // machine never ends a wait the test relies on.
  std::unique_ptr<WholeTill> Start()
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    options.busyTimeout = 60s;  // the scan waits for the other program, however long the test takes
    auto till = std::make_unique<WholeTill>(std::move(options));
    till->WithWindow([&](MainWindow& window) { window.HeldInput()->SetClock(heldClock.Clock()); });
    return till;
  }

  size_t Held(WholeTill& till)
  {
    size_t held = 0;
    till.WithWindow([&](MainWindow& window) { held = window.HeldInput()->HeldCount(); });
    return held;
  }

  bool Holding(WholeTill& till)
  {
    bool holding = false;
    till.WithWindow([&](MainWindow& window) { holding = window.HeldInput()->Holding(); });
    return holding;
  }

  // The numbers of the stored lines of the product with this barcode, oldest first.
  std::string StoredNumbers(const std::string& barcode)
  {
    return QueryValue(Db(), "SELECT group_concat(number) FROM (SELECT t.number FROM trades t JOIN products p ON "
                            "p.id = t.productid WHERE p.barcode = '" + barcode + "' ORDER BY t.id)");
  }

  ManualTimerClock heldClock;
  Scanner scanner;
};

TEST_F(ScanInFlightTest, ASpaceBeforeTheScansLineStoresTheLineAndThanksOnlyOnceStored)
{
  OtherProgramLock other(Db());  // forked before the till starts its threads
  std::unique_ptr<WholeTill> till = Start();
  ASSERT_TRUE(other.Take());

  scanner.Strike("4004");
  ASSERT_TRUE(WaitUntil([&] { return till->SellPage() == SELL_VIEW; })) << "the scan reached the window";
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return Held(*till) == 1 || till->StatusPage() == TRADE_SUCCESS_VIEW; }));
  EXPECT_NE(till->StatusPage(), TRADE_SUCCESS_VIEW) << "no thank-you while nothing is stored";
  EXPECT_EQ(till->SellPage(), SELL_VIEW);

  ASSERT_TRUE(other.Release());
  ASSERT_TRUE(WaitUntil([&] { return till->StatusPage() == TRADE_SUCCESS_VIEW; }));
  // The thank-you comes with the commit's answer: the line is in the database by now.
  EXPECT_EQ(StoredNumbers("4004"), "1");
  EXPECT_EQ(QueryValue(Db(), "SELECT count(*) FROM trades"), "1");
  EXPECT_EQ(Stock("4004"), "4");
  EXPECT_EQ(till->SellPage(), WELCOME_VIEW);
  EXPECT_FALSE(Holding(*till));
}

// A person's digit typed in the moment before the scan's line shows: it sets the count of the
// scanned line, not of the line highlighted before it.
TEST_F(ScanInFlightTest, ADigitBeforeTheScansLineSetsThatLinesCount)
{
  OtherProgramLock other(Db());
  std::unique_ptr<WholeTill> till = Start();
  // The test's one scanner strikes every scan, so each keeps its distance from the one before.
  ASSERT_TRUE(scanner.Scan("4001"));
  till->Idle();
  ASSERT_EQ(till->SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}}));
  ASSERT_TRUE(other.Take());

  scanner.Strike("4004");
  HeadlessDisplay::TypeText("3");
  ASSERT_TRUE(WaitUntil([&] {
    bool typing = true;
    till->WithWindow([&](MainWindow& window) { typing = window.Barcodes()->HoldsTyping(); });
    return !typing && Held(*till) == 1;
  })) << "the digit is held until the scan is answered";

  ASSERT_TRUE(other.Release());
  ASSERT_TRUE(WaitUntil([&] { return !Holding(*till) && till->SaleRows().size() == 2; }));
  till->Idle();
  EXPECT_EQ(till->SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}, {"3", "Seife", "1.99", "5.97"}}));
  EXPECT_EQ(till->SumText(), "6.47");

  till->Press(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return till->StatusPage() == TRADE_SUCCESS_VIEW; }));
  EXPECT_EQ(StoredNumbers("4001"), "1");
  EXPECT_EQ(StoredNumbers("4004"), "3");
}

}  // namespace
