// Whole-till tests of a day at the till: sales stored, paged back, abandoned, typed by hand, exported.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Records.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Button.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/ShopTillTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeTill.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProductView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The counts of every line the application object holds, basket by basket.
std::vector<std::vector<int>> HeldCounts(TradeApp& app)
{
  std::vector<std::vector<int>> counts;
  BLocker& lock = app.Guard().Lock();
  lock.Lock();
  const auto& baskets = app.BasketsList();
  for (int32 i = 0; i < baskets.CountItems(); ++i) {
    auto* basket = static_cast<basket_f*>(baskets.ItemAt(i));
    std::vector<int> lines;
    for (int32 j = 0; j < basket->trades.CountItems(); ++j)
      lines.push_back(static_cast<trade_info*>(basket->trades.ItemAt(j))->trade->number);
    counts.push_back(lines);
  }
  lock.Unlock();
  return counts;
}

class TillDayTest : public ShopTillTest {
protected:
  TillDayTest() : ShopTillTest(ShopProducts()) {}
};

// One customer from the first scan to the export: counts by scanning and typing, a product made
// in the editor while selling, a line taken out, the sale stored; then the overview and the exit.
TEST_F(TillDayTest, ASaleWithANewProductIsStoredShownAndExported)
{
  WholeTill till(dir.Path());
  EXPECT_EQ(till.Page(), STACK_SELL_VIEW);
  EXPECT_EQ(till.SellPage(), WELCOME_VIEW);
  EXPECT_EQ(till.StatusPage(), STATUS_VIEW);
  EXPECT_TRUE(HeadlessDisplay::IsCursorHidden());

  till.Scan("4001");
  EXPECT_EQ(till.SellPage(), SELL_VIEW);
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}}));
  EXPECT_EQ(till.DateText(), "10.1.2008 22:20");

  clock.Set(kShopOpening + 20);
  till.Scan("4001");
  till.Scan("4002");
  till.Type("3");  // the count of the focused line, Milch
  EXPECT_EQ(till.SaleRows(), (Rows{{"2", "Apfel", "0.50", "1.00"}, {"3", "Milch", "1.20", "3.60"}}));
  EXPECT_EQ(till.SumText(), "4.60");

  // A barcode nobody knows: the editor opens over the sale with the barcode filled in.
  clock.Set(kShopOpening + 60);
  till.Scan("7711");
  ASSERT_NE(till.ShownEditor(), nullptr);
  till.WithEditor([](EditProductWindow& editor) {
    EXPECT_STREQ(editor.BarcodeControl()->Text(), "7711");
    EXPECT_STREQ(editor.NameControl()->Text(), "");
    EXPECT_STREQ(editor.PrizeControl()->Text(), "0.00");
    EXPECT_STREQ(editor.SuppliesControl()->Text(), "0");
    EXPECT_STREQ(editor.IncomingControl()->Text(), "0");
  });
  till.Type("Honig");
  till.Press(B_TAB);
  till.Type("4,5");
  till.Press(B_TAB);
  till.Type("Vom Imker");
  till.Press(B_TAB);
  till.Type("12");
  till.Press(B_TAB);
  till.WithEditor([](EditProductWindow& editor) {
    EXPECT_STREQ(editor.PrizeControl()->Text(), "4.5");
    EXPECT_EQ(editor.CurrentFocus(), editor.SaveButton()) << "Tab from the goods received goes to the button";
  });
  till.Press(B_ENTER);
  EXPECT_EQ(till.ShownEditor(), nullptr);
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), till.Window());
  EXPECT_EQ(till.SaleRows(),
            (Rows{{"2", "Apfel", "0.50", "1.00"}, {"3", "Milch", "1.20", "3.60"}, {"1", "Honig", "4.50", "4.50"}}));

  // A line scanned by mistake and taken out again.
  till.Scan("4003");
  EXPECT_EQ(till.SaleRows().size(), 4u);
  till.Press(B_BACKSPACE);
  EXPECT_EQ(till.SaleRows(),
            (Rows{{"2", "Apfel", "0.50", "1.00"}, {"3", "Milch", "1.20", "3.60"}, {"1", "Honig", "4.50", "4.50"}}));
  EXPECT_EQ(till.SumText(), "9.10");
  EXPECT_EQ(QueryValue(Db(), "SELECT COUNT(*) FROM trades"), "0") << "nothing is stored before the space bar";

  till.Press(B_SPACE);
  EXPECT_EQ(till.SellPage(), WELCOME_VIEW);
  EXPECT_EQ(till.StatusPage(), TRADE_SUCCESS_VIEW);
  EXPECT_EQ(QueryRows(Db(), "SELECT p.name, printf('%.2f', t.prize), t.date, t.number FROM trades t "
                            "JOIN products p ON p.id = t.productid ORDER BY t.id"),
            (Rows{{"Apfel", "0.50", std::to_string(kShopOpening), "2"},
                  {"Milch", "1.20", std::to_string(kShopOpening), "3"},
                  {"Honig", "4.50", std::to_string(kShopOpening), "1"}}));
  EXPECT_EQ(Stock("4001"), "8");
  EXPECT_EQ(Stock("4002"), "0");
  EXPECT_EQ(Stock("4003"), "7") << "the line taken out was never stored";
  EXPECT_EQ(Stock("7711"), "11") << "12 received, 1 sold";
  EXPECT_EQ(QueryRows(Db(), "SELECT name, comment, printf('%.2f', prize), valid, insertdate FROM products "
                            "WHERE barcode = '7711'"),
            (Rows{{"Honig", "Vom Imker", "4.50", "1", std::to_string(kShopOpening + 60)}}));

  // Keys no screen uses on the welcome page change nothing.
  auto held = HeldCounts(till.App());
  EXPECT_EQ(held, (std::vector<std::vector<int>>{{2, 3, 1}}));
  till.Type("5");
  till.Press(B_BACKSPACE);
  EXPECT_EQ(HeldCounts(till.App()), held);

  // The product overview: on sale only, lowest stock first.
  till.Press(B_ESCAPE);
  EXPECT_EQ(till.Page(), STACK_MAIN_VIEW);
  EXPECT_FALSE(HeadlessDisplay::IsCursorHidden());
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  EXPECT_EQ(till.MenuSelection(), 1);
  till.Press(B_ENTER);
  EXPECT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  EXPECT_EQ(till.ProductRows(), (Rows{{"Milch", "1.20", "0"},
                                      {"Kaese", "2.50", "7"},
                                      {"Apfel", "0.50", "8"},
                                      {"Honig", "4.50", "11"}}));

  // "Computer ausschalten": the export, and the program ends.
  clock.Set(kShopOpening + 9 * 60 + 30);  // 22:29
  till.Press(B_ESCAPE);
  EXPECT_EQ(till.Page(), STACK_MAIN_VIEW);
  till.Press(B_DOWN_ARROW);
  EXPECT_EQ(till.MenuSelection(), 2);
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(till.WaitForEnd(20s)) << "the till did not end after \"Computer ausschalten\"";

  const std::string stamp = "10_1_2008_22-29";
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    if (entry.path().extension() == ".cvs")
      files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Produkte_" + stamp + ".cvs", "Verkaeufe_" + stamp + ".cvs",
                                             "Verkaeufe_Detailiert_" + stamp + ".cvs"}));
  EXPECT_EQ(ReadWholeFile(dir.Dir().File("Produkte_" + stamp + ".cvs")),
            "Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n"
            "4001\tApfel\tElstar\t0.50\t8\t10.1.2008 22:20\n"
            "4002\tMilch\t\t1.20\t0\t10.1.2008 22:20\n"
            "4003\tKaese\tGouda\t2.50\t7\t10.1.2008 22:20\n"
            "7711\tHonig\tVom Imker\t4.50\t11\t10.1.2008 22:21\n");
  EXPECT_EQ(ReadWholeFile(dir.Dir().File("Verkaeufe_" + stamp + ".cvs")),
            "Tag\tSumme\n"
            "10.1.2008\t9.10\n");
  EXPECT_EQ(ReadWholeFile(dir.Dir().File("Verkaeufe_Detailiert_" + stamp + ".cvs")),
            "Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n"
            "10.1.2008 22:20\tApfel\t4001\t0.50\t2\n"
            "10.1.2008 22:20\tMilch\t4002\t1.20\t3\n"
            "10.1.2008 22:20\tHonig\t7711\t4.50\t1\n"
            "Summe\t9.10\n"
            "\n");
}

// An earlier sale paged back to with the left arrow and changed: the stored line is rewritten and
// the stock follows the difference only.
TEST_F(TillDayTest, AStoredSaleIsPagedBackToChangedAndStoredAgain)
{
  WholeTill till(dir.Path());
  till.Scan("4001");
  till.Scan("4003");
  till.Press(B_SPACE);
  ASSERT_EQ(Stock("4001"), "9");
  ASSERT_EQ(Stock("4003"), "6");

  clock.Set(kShopOpening + 120);
  till.Press(B_LEFT_ARROW);
  EXPECT_EQ(till.SellPage(), SELL_VIEW);
  EXPECT_EQ(till.DateText(), "10.1.2008 22:20") << "the stored sale, not a new one";
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}, {"1", "Kaese", "2.50", "2.50"}}));

  till.Scan("4001");  // into the sale on display
  till.Type("4");     // the focus row is the last line shown: Kaese
  EXPECT_EQ(till.SaleRows(), (Rows{{"2", "Apfel", "0.50", "1.00"}, {"4", "Kaese", "2.50", "10.00"}}));
  EXPECT_EQ(till.SumText(), "11.00");
  till.Press(B_SPACE);

  EXPECT_EQ(QueryRows(Db(), "SELECT productid, date, number FROM trades ORDER BY id"),
            (Rows{{"1", std::to_string(kShopOpening), "2"}, {"3", std::to_string(kShopOpening), "4"}}));
  EXPECT_EQ(Stock("4001"), "8");
  EXPECT_EQ(Stock("4003"), "3");
  EXPECT_EQ(HeldCounts(till.App()).size(), 1u) << "the change joined the stored sale";
}

// Escape abandons the sale on display: nothing is stored, the aborted message shows for five
// seconds, and keys typed on the welcome page afterwards change no sale.
TEST_F(TillDayTest, AnAbandonedSaleStoresNothingAndTheWelcomePageIgnoresCountKeys)
{
  WholeTill till(dir.Path());
  till.Scan("4002");
  till.Scan("4002");
  till.Press(B_ESCAPE);
  EXPECT_EQ(till.Page(), STACK_SELL_VIEW);
  EXPECT_EQ(till.SellPage(), WELCOME_VIEW);
  EXPECT_EQ(till.StatusPage(), TRADE_ABORT_VIEW);

  auto held = HeldCounts(till.App());
  EXPECT_EQ(held, (std::vector<std::vector<int>>{{2}}));
  till.Type("7");
  till.Press(B_BACKSPACE);
  till.Type("9");
  EXPECT_EQ(HeldCounts(till.App()), held);
  EXPECT_EQ(QueryValue(Db(), "SELECT COUNT(*) FROM trades"), "0");
  EXPECT_EQ(Stock("4002"), "3");

  // The scan prompt comes back once the five seconds are over.
  till.StatusTimeOver();
  EXPECT_EQ(till.StatusPage(), STATUS_VIEW);

  // The next scan starts a sale of its own.
  clock.Set(kShopOpening + 30);
  till.Scan("4001");
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}}));
  till.Press(B_SPACE);
  EXPECT_EQ(QueryRows(Db(), "SELECT productid, date, number FROM trades"),
            (Rows{{"1", std::to_string(kShopOpening + 30), "1"}}));
}

// Back on the sales screen through the main menu's "Verkauf": the welcome page, where digits
// and backspace reach no sale, and the pointer is hidden again.
TEST_F(TillDayTest, CountKeysAfterChoosingVerkaufChangeNoSale)
{
  WholeTill till(dir.Path());
  till.Scan("4001");
  till.Press(B_SPACE);
  auto held = HeldCounts(till.App());

  till.Press(B_ESCAPE);
  ASSERT_EQ(till.Page(), STACK_MAIN_VIEW);
  till.Press(B_DOWN_ARROW);
  ASSERT_EQ(till.MenuSelection(), 0);
  till.Press(B_ENTER);
  EXPECT_EQ(till.Page(), STACK_SELL_VIEW);
  EXPECT_EQ(till.SellPage(), WELCOME_VIEW);
  EXPECT_TRUE(HeadlessDisplay::IsCursorHidden());

  till.Type("3");
  till.Press(B_BACKSPACE);
  till.Type("0");
  EXPECT_EQ(HeldCounts(till.App()), held);
  EXPECT_EQ(QueryRows(Db(), "SELECT productid, number FROM trades"), (Rows{{"1", "1"}}));
  EXPECT_EQ(Stock("4001"), "9");
}

// F2 opens the barcode entry window; what is typed there and sent with Enter takes the way of a
// scan.
TEST_F(TillDayTest, ABarcodeTypedByHandIsSoldLikeAScannedOne)
{
  WholeTill till(dir.Path());
  till.Function(2);
  ASSERT_EQ(till.OtherWindows().size(), 1u);
  EXPECT_STREQ(till.OtherWindows()[0]->Title(), "Barcode Eingabe");
  till.Type("4003");
  till.Press(B_ENTER);
  EXPECT_TRUE(till.OtherWindows().empty()) << "the entry window closes itself";
  EXPECT_EQ(till.SellPage(), SELL_VIEW);
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Kaese", "2.50", "2.50"}}));

  // A withdrawn product scanned into the sale is back on sale.
  till.Scan("4004");
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Kaese", "2.50", "2.50"}, {"1", "Seife", "1.99", "1.99"}}));
  till.Press(B_SPACE);
  EXPECT_EQ(QueryValue(Db(), "SELECT valid FROM products WHERE barcode = '4004'"), "1");
  EXPECT_EQ(Stock("4004"), "4");
}

// The pixels of one row of the product table, as the screen shows them.
std::vector<uint32> RowPixels(WholeTill& till, int32 index)
{
  BRect rect;
  till.WithWindow([&](MainWindow& window) {
    BColumnListView* list = window.Products()->Table();
    rect = list->ConvertToScreen(list->RowRect(index));
  });
  std::vector<uint32> pixels;
  for (int32 y = int32(rect.top); y <= int32(rect.bottom); ++y)
    for (int32 x = int32(rect.left); x <= int32(rect.right); ++x) {
      rgb_color c = HeadlessDisplay::Pixel(x, y);
      pixels.push_back(uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue);
    }
  return pixels;
}

// The overview keeps the lowest stock on top on the screen too: a product whose stock the editor
// raises moves down, and the rows it passes move up, pixel for pixel.
TEST_F(TillDayTest, TheOverviewMovesAProductToItsPlaceWhenItsStockChanges)
{
  WholeTill till(dir.Path());
  till.Press(B_ESCAPE);
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.ProductRows(), (Rows{{"Milch", "1.20", "3"}, {"Kaese", "2.50", "7"}, {"Apfel", "0.50", "10"}}));
  std::vector<std::vector<uint32>> before;
  for (int32 i = 0; i < 3; ++i)
    before.push_back(RowPixels(till, i));
  EXPECT_NE(before[0], before[1]);
  EXPECT_NE(before[1], before[2]);

  // Enter on the first row edits Milch; the stock field lies before the name in the form.
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  till.WithEditor([](EditProductWindow& editor) { EXPECT_STREQ(editor.NameControl()->Text(), "Milch"); });
  HeadlessDisplay::PressKey(B_TAB, B_SHIFT_KEY);
  till.Idle();
  till.Type("8");
  for (int i = 0; i < 5; ++i)  // name, price, description, goods received, the button
    till.Press(B_TAB);
  till.WithEditor([](EditProductWindow& editor) {
    EXPECT_STREQ(editor.SuppliesControl()->Text(), "8");
    EXPECT_EQ(editor.CurrentFocus(), editor.SaveButton());
  });
  till.Press(B_ENTER);
  ASSERT_EQ(till.ShownEditor(), nullptr);

  EXPECT_EQ(till.ProductRows(), (Rows{{"Kaese", "2.50", "7"}, {"Milch", "1.20", "8"}, {"Apfel", "0.50", "10"}}));
  EXPECT_EQ(Stock("4002"), "8");
  EXPECT_EQ(RowPixels(till, 0), before[1]) << "Kaese is drawn in the top row now";
  EXPECT_EQ(RowPixels(till, 2), before[2]) << "Apfel stays in the last row";
  EXPECT_NE(RowPixels(till, 1), before[0]) << "the row of Milch shows its new stock";
}

}  // namespace
