// A power cut right after a thank-you: what the file system keeps of the database then (through
// a VFS that drops every write and deletion not yet synced) holds every sale that was confirmed.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Stock.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/PowerCutVfs.h"
#include "tests/support/Price.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"
#include "tests/support/TillHarness.h"
#include "tests/support/Trace.h"

namespace {

// The model itself: a commit at each sync level, then a cut. Without the directory sync after
// the journal's deletion the journal comes back, and opening the file rolls the commit back.
TEST(PowerCutVfsTest, ACommitSurvivesACutOnlyWithTheDirectorySyncedAfterTheJournalIsDeleted)
{
  struct Case {
    const char* level;
    bool survives;
  };
  const Case cases[] = {{"OFF", false}, {"NORMAL", false}, {"FULL", false}, {"EXTRA", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TempDir dir;
    const std::string file = dir.File("cut.db");
    ASSERT_TRUE(ExecSql(file, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)"));
    TempDir after;
    {
      PowerCutVfs vfs;
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      const std::string sql = std::string("PRAGMA synchronous=") + c.level + "; INSERT INTO t VALUES (2)";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      vfs.CutInto(dir.Path(), after.Path());
      sqlite3_close(db);
    }
    // The real file has both rows in every case; what a cut leaves differs.
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM t"), "2");
    const std::string cut = after.File("cut.db");
    EXPECT_EQ(QueryValue(cut, "SELECT count(*) FROM t", RowsAccess::ReadWrite), c.survives ? "2" : "1");
    EXPECT_EQ(QueryValue(cut, "PRAGMA integrity_check", RowsAccess::ReadWrite), "ok");
  }
}

// The till's store: sales of one to three products, each confirmed (BASKET_SAVED), then a cut.
// Every confirmed sale is in what the cut leaves, with its lines and counts, and so are the
// stock counts it lowered; the file is sound. Then the till goes on selling on the real file.
TEST(PowerCutTest, EverySaleConfirmedBeforeACutIsStoredWhole)
{
  TillDirectory dir;
  {
    Stock stock(dir.DatabaseFile().c_str());
    Captured([&] {
      for (int i = 0; i < 3; ++i) {
        const std::string barcode = "400" + std::to_string(i + 1);
        ASSERT_GT(ValueOf(stock.AddProduct(MakeProduct("Ware " + barcode, barcode, 1.25 + i, 100))), 0);
      }
    });
  }
  PowerCutVfs vfs;
  RunningTill till(dir.Path());
  constexpr int64 kFirst = 1800000000;
  constexpr int kSales = 12;
  int confirmedLines = 0;
  int soldPieces = 0;
  for (int sale = 0; sale < kSales; ++sale) {
    SCOPED_TRACE("sale " + std::to_string(sale));
    const int64 tradeTime = kFirst + sale;
    const int products = 1 + sale % 3;
    for (int p = 0; p < products; ++p) {
      for (int piece = 0; piece <= p; ++piece)
        till.Post(SellMessage("400" + std::to_string(p + 1), tradeTime));
      soldPieces += p + 1;
    }
    till.Sync();
    basket_f* basket = nullptr;
    {
      BAutolock lock(till.App().Guard().Lock());
      basket = till.App().FindBasket(tradeTime);
    }
    ASSERT_NE(basket, nullptr);
    till.Post(SaveTradeMessage(basket));
    // The thank-you: the window has the answer that the basket is committed.
    ASSERT_EQ(till.Sent().WaitForCode(BASKET_SAVED, static_cast<size_t>(sale) + 1, std::chrono::seconds(30)).size(),
              static_cast<size_t>(sale) + 1)
      << "the save was not confirmed";
    confirmedLines += products;

    TempDir after;
    vfs.CutInto(dir.Path(), after.Path());
    const std::string cut = after.File("ladora.db");
    ASSERT_EQ(QueryValue(cut, "PRAGMA integrity_check", RowsAccess::ReadWrite), "ok");
    EXPECT_EQ(QueryValue(cut, "SELECT count(*) FROM trades"), std::to_string(confirmedLines));
    EXPECT_EQ(QueryValue(cut, "SELECT count(DISTINCT date) FROM trades"), std::to_string(sale + 1));
    EXPECT_EQ(QueryValue(cut, "SELECT count(*) FROM trades WHERE date = " + std::to_string(tradeTime)),
              std::to_string(products));
    EXPECT_EQ(QueryValue(cut, "SELECT sum(number) FROM trades"), std::to_string(soldPieces));
    EXPECT_EQ(QueryValue(cut, "SELECT 300 - sum(supplies) FROM products"), std::to_string(soldPieces));
  }
  // A save syncs: the journal twice at most, the database, and the directory after the journal
  // is deleted (and once for the new journal).
  EXPECT_GE(vfs.DirectorySyncs(), kSales);
}

}  // namespace
