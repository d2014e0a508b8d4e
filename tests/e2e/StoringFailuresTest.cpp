// The whole till when storing fails, seen on the screen: the sale stays with an alert that says
// why and is stored by a later space; the product editor keeps what was typed; an export that
// cannot be written keeps the till running. And what the export holds of a stored sale that was
// paged back to, changed and abandoned.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/ShopTillTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class StoringFailuresTest : public ShopTillTest {
protected:
  StoringFailuresTest() : ShopTillTest(ShopProducts(2))
  {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }

  std::unique_ptr<WholeTill> Start(std::chrono::milliseconds busyTimeout = 3s)
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    options.busyTimeout = busyTimeout;
    options.statementHooks.before = [this](const char* sql) {
      return failInsertProduct.load() && std::strncmp(sql, "INSERT INTO products", 20) == 0 ? SQLITE_FULL : 0;
    };
    options.openExportFile = [this](const char* path) {
      if (exportFull.load())
        return open("/dev/full", O_WRONLY | O_CLOEXEC);
      return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    };
    testing::internal::CaptureStdout();
    auto till = std::make_unique<WholeTill>(std::move(options));
    return till;
  }

  // The alert in front, once there is one; its text.
  std::string AlertText()
  {
    BAlert* alert = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow())) != nullptr; }));
    if (alert == nullptr)
      return "";
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    BMessenger messenger(alert);
    WindowLocker lock(messenger, alert);
    return lock.IsLocked() ? alert->TextView()->Text() : "";
  }

  void CloseAlert(WholeTill& till, BWindow* next)
  {
    HeadlessDisplay::PressKey(B_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == next; }));
    till.Idle();
  }

  ~StoringFailuresTest() override { testing::internal::GetCapturedStdout(); }

  std::atomic<bool> failInsertProduct{false};
  std::atomic<bool> exportFull{false};
};

// Another program holds the database's write lock for longer than the till waits.
TEST_F(StoringFailuresTest, ASaleThatCannotBeStoredStaysOnTheScreenAndSpaceStoresItLater)
{
  auto till = Start(100ms);
  till->Scan("4001");
  till->Scan("4001");
  till->Scan("4002");
  const Rows sale = {{"2", "Apfel", "0.50", "1.00"}, {"1", "Milch", "1.20", "1.20"}};
  ASSERT_EQ(till->SaleRows(), sale);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  HeadlessDisplay::PressKey(B_SPACE);
  EXPECT_EQ(AlertText(), "Der Verkauf konnte nicht gespeichert werden: die Datenbank wird gerade von einem anderen Programm benutzt (gesperrt)");
  EXPECT_EQ(till->SellPage(), SELL_VIEW);
  EXPECT_EQ(till->StatusPage(), STATUS_VIEW) << "no thank-you";
  EXPECT_EQ(till->SaleRows(), sale);
  EXPECT_EQ(till->SumText(), "2.20");
  EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(QueryValue(Db(), "SELECT count(*) FROM trades"), "0");
  EXPECT_EQ(QueryValue(Db(), "SELECT supplies FROM products WHERE id=1"), "10");
  EXPECT_EQ(till->ProductRows(), (Rows{{"Milch", "1.20", "3"}, {"Apfel", "0.50", "10"}})) << "the stock as stored";

  CloseAlert(*till, till->Window());
  till->Press(B_SPACE);
  EXPECT_EQ(till->SellPage(), WELCOME_VIEW);
  EXPECT_EQ(till->StatusPage(), TRADE_SUCCESS_VIEW);
  EXPECT_EQ(QueryRows(Db(), "SELECT productid, number FROM trades ORDER BY id"), (Rows{{"1", "2"}, {"2", "1"}}));
  EXPECT_EQ(QueryValue(Db(), "SELECT supplies FROM products WHERE id=1"), "8");
}

// The product editor of a sale: its product cannot be stored, so the editor stays open with what
// was typed and an alert says why; once the store works again, the same button stores and sells.
TEST_F(StoringFailuresTest, TheEditorKeepsItsFormWhenTheProductCannotBeStored)
{
  auto till = Start();
  till->Scan("7711");
  ASSERT_NE(till->ShownEditor(), nullptr);
  till->Type("Honig");
  for (int i = 0; i < 4; ++i)
    till->Press(B_TAB);
  till->WithEditor([](EditProductWindow& editor) { ASSERT_EQ(editor.CurrentFocus(), editor.SaveButton()); });

  failInsertProduct = true;
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_EQ(AlertText(), "Das Produkt konnte nicht gespeichert werden: der Datenträger ist voll");
  EditProductWindow* editor = till->ShownEditor();
  ASSERT_NE(editor, nullptr);
  till->WithEditor([](EditProductWindow& e) { EXPECT_STREQ(e.NameControl()->Text(), "Honig"); });
  EXPECT_EQ(QueryValue(Db(), "SELECT count(*) FROM products WHERE barcode='7711'"), "0");
  EXPECT_TRUE(till->SaleRows().empty()) << "nothing sold";

  failInsertProduct = false;
  CloseAlert(*till, editor);
  till->WithEditor([](EditProductWindow& e) { e.SaveButton()->MakeFocus(true); });
  till->Press(B_ENTER);
  EXPECT_EQ(till->ShownEditor(), nullptr);
  EXPECT_EQ(QueryValue(Db(), "SELECT name FROM products WHERE barcode='7711'"), "Honig");
  EXPECT_EQ(till->SaleRows(), (Rows{{"1", "Honig", "0.00", "0.00"}}));
}

// "Computer ausschalten" with a full export stick: the alert names the directory and the reason,
// the main menu stays, and once there is room the same entry exports and ends the program.
TEST_F(StoringFailuresTest, AnExportThatCannotBeWrittenKeepsTheTillRunning)
{
  auto till = Start();
  exportFull = true;
  till->Press(B_ESCAPE);
  ASSERT_EQ(till->Page(), STACK_MAIN_VIEW);
  till->Press(B_DOWN_ARROW);
  till->Press(B_DOWN_ARROW);
  till->Press(B_DOWN_ARROW);
  ASSERT_EQ(till->MenuSelection(), 2);
  HeadlessDisplay::PressKey(B_ENTER);
  const std::string directory = till->App().ExportPath().String();
  EXPECT_EQ(AlertText(),
            "Die Tabellen konnten nicht nach " + directory + " geschrieben werden: der Datenträger ist voll");
  EXPECT_FALSE(till->Ended());
  EXPECT_EQ(till->Page(), STACK_MAIN_VIEW);
  EXPECT_EQ(CountExportFiles(dir.Path()), 0);

  exportFull = false;
  CloseAlert(*till, till->Window());
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(till->WaitForEnd(20s));
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
}

// A stored sale paged back to, changed by a digit and abandoned with escape: the export writes it
// as it is stored.
TEST_F(StoringFailuresTest, AStoredSaleChangedAndAbandonedIsExportedAsStored)
{
  auto till = Start();
  till->Scan("4001");
  till->Scan("4002");
  till->Press(B_SPACE);
  ASSERT_EQ(till->StatusPage(), TRADE_SUCCESS_VIEW);
  clock.Set(kShopOpening + 120);
  till->Press(B_LEFT_ARROW);
  ASSERT_EQ(till->SaleRows().size(), 2u);
  till->Type("7");
  ASSERT_EQ(till->SaleRows().back().at(0), "7");
  till->Press(B_ESCAPE);
  ASSERT_EQ(till->StatusPage(), TRADE_ABORT_VIEW);

  till->Press(B_ESCAPE);
  till->Press(B_DOWN_ARROW);
  till->Press(B_DOWN_ARROW);
  till->Press(B_DOWN_ARROW);
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(till->WaitForEnd(20s));
  const std::string stamp = "10_1_2008_22-22";
  EXPECT_EQ(ReadWholeFile(dir.Dir().File("Verkaeufe_Detailiert_" + stamp + ".cvs")),
            "Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n"
            "10.1.2008 22:20\tApfel\t4001\t0.50\t1\n"
            "10.1.2008 22:20\tMilch\t4002\t1.20\t1\n"
            "Summe\t1.70\n\n");
  EXPECT_EQ(ReadWholeFile(dir.Dir().File("Verkaeufe_" + stamp + ".cvs")), "Tag\tSumme\n10.1.2008\t1.70\n");
}

}  // namespace
