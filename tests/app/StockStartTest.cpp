// Tests of starting the store: the file and schema made on the first start, and a database that
// cannot be opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Stock.h"
#include "tests/support/Price.h"
#include "tests/support/StockFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"
#include "tests/support/Trace.h"

namespace {

TEST(StockStartTest, FirstStartCreatesTheFileAndSchemaSecondStartFailsEveryStatementAndKeepsData)
{
  TempDir dir;
  std::string path = dir.File("ladora.db");
  ASSERT_FALSE(std::filesystem::exists(path));

  // Both rounds use the same path. The store is destroyed at the end of a round, so the second
  // round opens the file the first one left, with its one product and one trade.
  for (int start = 0; start < 2; start++) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    std::unique_ptr<Stock> stock;
    std::vector<std::string> trace = Lines(Captured([&] { stock = std::make_unique<Stock>(BString(path.c_str())); }));
    ASSERT_TRUE(std::filesystem::exists(path));

    // A statement leaves two lines, the Exec and its result, so statement i is at 2 * i and its
    // result at 2 * i + 1. The count is asserted first because the loop indexes by it.
    ASSERT_EQ(trace.size(), 2 * kSchemaStatements);
    for (size_t i = 0; i < kSchemaStatements; i++) {
      EXPECT_EQ(trace[2 * i].rfind("SQLiteConnection::Exec(CREATE ", 0), 0u) << trace[2 * i];
      if (start == 0) {
        EXPECT_EQ(trace[2 * i + 1], "   result: not an error");
      } else {
        // The tables and indexes are there already, so each CREATE fails, and the constructor must
        // carry on to the last statement instead of stopping at the first error.
        EXPECT_NE(trace[2 * i + 1].find("already exists"), std::string::npos) << trace[2 * i + 1];
      }
    }

    EXPECT_EQ(Columns(path, "products"), kProductColumns);
    EXPECT_EQ(Columns(path, "trades"), kTradeColumns);
    EXPECT_EQ(Indexes(path, "products"), ExpectedIndexes("products", kProductColumns));
    EXPECT_EQ(Indexes(path, "trades"), ExpectedIndexes("trades", kTradeColumns));

    RecordList<product_f> products;
    RecordList<trade_f> trades;
    Captured([&] {
      EXPECT_TRUE(Succeeded(stock->GetProducts(&products)));
      EXPECT_TRUE(Succeeded(stock->GetTrades(&trades)));
    });
    if (start == 0) {
      EXPECT_TRUE(products.IsEmpty());
      EXPECT_TRUE(trades.IsEmpty());
      // These rows are added last in the first round; the else branch finds them in the second.
      Captured([&] {
        EXPECT_EQ(ValueOf(stock->AddProduct(MakeProduct("Brot", "4001"))), 1);
        EXPECT_EQ(ValueOf(stock->AddTrade(trade_f{0, 1, Price(2.5), 1700000000, 3})), 1);
      });
    } else {
      ASSERT_EQ(products.CountItems(), 1);
      ASSERT_EQ(trades.CountItems(), 1);
      EXPECT_EQ(products.ItemAt(0)->name, "Brot");
      EXPECT_EQ(trades.ItemAt(0)->number, 3u);
    }
  }
}

TEST(StockStartTest, DatabaseThatCannotBeOpenedPassesTheConnectionsErrorOut)
{
  TempDir dir;
  // The directory "missing" was never made, so no file can be created in it; the second path is
  // itself a directory.
  EXPECT_EQ(ErrorText([&] { Stock stock(BString(dir.File("missing/ladora.db").c_str())); }),
            "SQLite error opening database.");
  EXPECT_EQ(ErrorText([&] { Stock stock(BString(dir.Path().c_str())); }), "SQLite error opening database.");
}

}  // namespace
