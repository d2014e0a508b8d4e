// Tests of the store: schema, statements and quoting, prices, loading, transactions and failures.

#include "app/Stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DatabaseRows.h"
#include "tests/support/Price.h"
#include "tests/support/TempDir.h"
#include "tests/support/Trace.h"
#include "tests/support/Watchdog.h"

namespace {

// The schema as SQLite reports it: per table its columns (name, declared type in capitals, primary
// key), and per column one index named after table and column.
using Rows = std::vector<std::vector<std::string>>;
// The third value is the column's position in the primary key, 0 for a column outside it. The
// order is that of the table's declaration, which Columns keeps.
const Rows kProductColumns = {{"id", "INTEGER", "1"},     {"name", "TEXT", "0"},     {"barcode", "TEXT", "0"},
                              {"comment", "TEXT", "0"},   {"prize", "FLOAT", "0"},   {"supplies", "INTEGER", "0"},
                              {"valid", "INTEGER", "0"},  {"insertdate", "DATE", "0"}};
const Rows kTradeColumns = {{"id", "INTEGER", "1"},
                            {"productid", "INTEGER", "0"},
                            {"prize", "FLOAT", "0"},
                            {"date", "DATETIME", "0"},
                            {"number", "INTEGER", "0"}};
// Gives 15, so a start traces 30 lines. The 8 and the 5 are the column counts of the two lists
// above and have to change with them.
constexpr size_t kSchemaStatements = 2 + 8 + 5;  // two tables, an index per column

// Reads the schema from the file instead of through a store. Types are put in capitals, so the
// case used in the CREATE statement makes no difference, and the order by cid is the declaration
// order of the expected lists.
Rows Columns(const std::string& file, const std::string& table)
{
  return QueryRows(file, "SELECT name, upper(type), pk FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Each index of the table with the one column it covers.
Rows Indexes(const std::string& file, const std::string& table)
{
  // Origin 'c' keeps the indexes made by CREATE INDEX and leaves out those SQLite makes itself for
  // constraints. The join gives one row per covered column, so an index over two columns would add
  // a row and break the comparison.
  return QueryRows(file, "SELECT l.name, i.name FROM pragma_index_list('" + table +
                           "') AS l, pragma_index_info(l.name) AS i WHERE l.origin = 'c' ORDER BY i.name");
}

// Derives the rows Indexes should return from the column list: barcode of products gives
// "products_barcode_index" with "barcode". One index per column is required, neither more nor
// fewer.
Rows ExpectedIndexes(const std::string& table, const Rows& columns)
{
  Rows indexes;
  for (const auto& column : columns)
    indexes.push_back({table + "_" + column[0] + "_index", column[0]});
  // Indexes orders by column name, not by declaration, so the expected rows are sorted by their
  // second value to match.
  std::sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  return indexes;
}


// Gives a record with fixed values, so that statement texts can be compared exactly. The id and
// valid keep the defaults of product_f; the tests that expect valid='1' in the INSERT depend on
// that. The comment repeats the name, so an awkward name reaches two columns.
product_f MakeProduct(const BString& name, const BString& barcode, double prize = 1.0)
{
  product_f p;
  p.name = name;
  p.barcode = barcode;
  p.comment = "comment of " + name;
  p.prize = Price(prize);
  p.supplies = 10;
  p.insertdate = 1700000000;
  return p;
}

// Compares the fields but not the id, which callers check themselves where it matters. EXPECT is
// used throughout so that one run reports each field that differs.
void ExpectSameProduct(const product_f& actual, const product_f& expected)
{
  EXPECT_EQ(actual.name, expected.name);
  EXPECT_EQ(actual.barcode, expected.barcode);
  EXPECT_EQ(actual.comment, expected.comment);
  EXPECT_EQ(actual.prize, expected.prize);
  EXPECT_EQ(actual.supplies, expected.supplies);
  EXPECT_EQ(actual.valid, expected.valid);
  EXPECT_EQ(actual.insertdate, expected.insertdate);
}

// A store on a fresh database file, plus a second connection to look at the file directly.
class StockTest : public testing::Test {
protected:
  void SetUp() override
  {
    path = dir.File("ladora.db");
    Open();
  }

  // The old store is destroyed before the new one is made, so two stores never have the file open
  // together. The schema statements it traces are captured and dropped, which keeps them out of
  // the traces the tests compare.
  void Open()
  {
    stock.reset();
    Captured([&] { stock = std::make_unique<Stock>(BString(path.c_str())); });
  }

  // Loads through the store and hands the records over to unique_ptrs, so they outlive the local
  // list. The result of the load is not looked at here: a failed load shows up as an empty vector,
  // which is why callers check the size before they index.
  std::vector<std::unique_ptr<product_f>> Products()
  {
    RecordList<product_f> list;
    Captured([&] { stock->GetProducts(&list); });
    std::vector<std::unique_ptr<product_f>> owned;
    // The index moves on while records are taken out, so this relies on TakeAt leaving the item
    // count and the other positions as they are.
    for (int32 i = 0; i < list.CountItems(); i++)
      owned.emplace_back(list.TakeAt(i));
    return owned;
  }

  std::vector<std::unique_ptr<trade_f>> Trades()
  {
    RecordList<trade_f> list;
    Captured([&] { stock->GetTrades(&list); });
    std::vector<std::unique_ptr<trade_f>> owned;
    for (int32 i = 0; i < list.CountItems(); i++)
      owned.emplace_back(list.TakeAt(i));
    return owned;
  }

  // Captured returns the trace, so the id comes out through a captured variable. A failed insert
  // gives -1; tests that need the row compare the id with ASSERT_EQ before going on.
  int Add(const product_f& p)
  {
    int id = 0;
    Captured([&] { id = stock->AddProduct(p); });
    return id;
  }

  int Add(const trade_f& t)
  {
    int id = 0;
    Captured([&] { id = stock->AddTrade(t); });
    return id;
  }

  // Runs SQL on a second connection to the same file; returns the first value of the result.
  std::string Direct(const char* sql)
  {
    // Opened for this one call and closed on return. Being separate from the store's connection,
    // it sees only what the store has committed. A failing statement and a result without rows
    // both give an empty string, so a mistake in the SQL shows only in what the test checks later.
    SQLiteConnection direct(path.c_str());
    std::string value;
    Captured([&] {
      if (direct.Exec(sql) == 0 && direct.NumRows() > 0)
        value = direct.GetValue(0, 0).String();
    });
    return value;
  }

  // Members are destroyed in reverse order, so the store goes before the directory that holds its
  // file.
  TempDir dir;
  std::string path;
  std::unique_ptr<Stock> stock;
};

// Uses TEST and not the fixture, because the fixture's SetUp would already have created the file.
TEST(StockStartTest, FirstStartCreatesTheFileAndSchemaSecondStartFailsEveryStatementAndKeepsData)
{
  TempDir dir;
  std::string path = dir.File("ladora.db");
  ASSERT_FALSE(std::filesystem::exists(path));

  // The store lives for one round. The second round opens the same path again, so it meets both
  // the existing schema and the rows stored in the first.
  for (int start = 0; start < 2; start++) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    std::unique_ptr<Stock> stock;
    std::vector<std::string> trace = Lines(Captured([&] { stock = std::make_unique<Stock>(BString(path.c_str())); }));
    ASSERT_TRUE(std::filesystem::exists(path));

    // Two lines per statement, the Exec at 2 * i and its result at 2 * i + 1. Asserted, because
    // the loop below would otherwise index past the end of a shorter trace.
    ASSERT_EQ(trace.size(), 2 * kSchemaStatements);
    for (size_t i = 0; i < kSchemaStatements; i++) {
      // Searching backwards from position 0 can match only at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(trace[2 * i].rfind("SQLiteConnection::Exec(CREATE ", 0), 0u) << trace[2 * i];
      if (start == 0) {
        EXPECT_EQ(trace[2 * i + 1], "   result: not an error");
      } else {
        EXPECT_NE(trace[2 * i + 1].find("already exists"), std::string::npos) << trace[2 * i + 1];
      }
    }

    // Checked in both rounds: the failed CREATE statements of the second start must leave tables
    // and indexes as they were.
    EXPECT_EQ(Columns(path, "products"), kProductColumns);
    EXPECT_EQ(Columns(path, "trades"), kTradeColumns);
    EXPECT_EQ(Indexes(path, "products"), ExpectedIndexes("products", kProductColumns));
    EXPECT_EQ(Indexes(path, "trades"), ExpectedIndexes("trades", kTradeColumns));

    RecordList<product_f> products;
    RecordList<trade_f> trades;
    Captured([&] {
      stock->GetProducts(&products);
      stock->GetTrades(&trades);
    });
    // The first round ends by adding one product and one trade; the second expects exactly these,
    // which shows that a restart neither empties the tables nor doubles rows.
    if (start == 0) {
      EXPECT_TRUE(products.IsEmpty());
      EXPECT_TRUE(trades.IsEmpty());
      Captured([&] {
        stock->AddProduct(MakeProduct("Brot", "4001"));
        stock->AddTrade(trade_f{0, 1, Price(2.5), 1700000000, 3});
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
  // SQLite creates a missing file but not a missing directory, so the first path cannot be opened;
  // the second names a directory. In both cases the exception has to leave the Stock constructor.
  EXPECT_EQ(ErrorText([&] { Stock stock(BString(dir.File("missing/ladora.db").c_str())); }),
            "SQLite error opening database.");
  EXPECT_EQ(ErrorText([&] { Stock stock(BString(dir.Path().c_str())); }), "SQLite error opening database.");
}

TEST_F(StockTest, AddProductTracesItsStatementsAndReadsTheIdBackByBarcode)
{
  // The price 2.5 has to appear in the statement as '2.50', with two decimals.
  product_f p = MakeProduct("Brot", "4001", 2.5);
  p.supplies = 7;
  int id = 0;
  std::vector<std::string> trace = Lines(Captured([&] { id = stock->AddProduct(p); }));
  EXPECT_EQ(id, 1);
  const std::string insert =
    "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) VALUES "
    "('Brot','4001','comment of Brot','2.50','7','1','1700000000');";
  // AddProduct logs the query text itself before Exec traces it again, hence the INSERT twice. The
  // COMMIT fails because no transaction was begun; that is normal here, and the SELECT for the id
  // still follows.
  const std::vector<std::string> expected = {
    "query string " + insert,
    "SQLiteConnection::Exec(" + insert + ");",
    "   result: not an error",
    "SQLiteConnection::Exec(COMMIT);",
    "   result: cannot commit - no transaction is active",
    "SQLiteConnection::Exec(SELECT id FROM products WHERE barcode='4001';);",
    "   result: not an error",
    "new id 1",
  };
  EXPECT_EQ(trace, expected);
}

TEST_F(StockTest, ChangingStatementsAreWrittenAsSpecifiedAndEachIsFollowedByCommit)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);

  // The quote in the name is carried into the comment by MakeProduct, so both columns must show it
  // doubled. The negative supplies and valid=false check that a sign is kept and that false is
  // written as '0'.
  product_f changed = MakeProduct("Brot's", "4001", 3.0);
  changed.valid = false;
  changed.supplies = -2;
  const std::string commit[] = {"SQLiteConnection::Exec(COMMIT);",
                                "   result: cannot commit - no transaction is active"};
  struct Case {
    std::function<void()> call;
    std::string statement;
  };
  // The order matters: the trade is updated while it exists and removed last, which leaves the
  // trades table empty for the insert after the loop. The update passes a record with id 99 and
  // the argument 1, and only the argument may appear in the statement.
  const Case cases[] = {
    {[&] { stock->UpdateProduct(1, changed); },
     "UPDATE products SET name='Brot''s' , barcode='4001' , comment='comment of Brot''s' , prize='3.00' , "
     "supplies='-2' , valid='0' , insertdate='1700000000' WHERE id=1"},
    {[&] { stock->UpdateTrade(1, trade_f{99, 1, Price(2.25), 1700000001, 4}); },
     "UPDATE trades SET productid='1' , prize='2.25' , date='1700000001' , number='4' WHERE id=1"},
    {[&] { stock->RemoveTrade(1); }, "DELETE FROM trades WHERE id=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    std::vector<std::string> trace = Lines(Captured(c.call));
    const std::vector<std::string> expected = {"SQLiteConnection::Exec(" + c.statement + ");",
                                               "   result: not an error", commit[0], commit[1]};
    EXPECT_EQ(trace, expected);
  }

  // AddTrade's trace differs from AddProduct's: it has no "query string" line and no SELECT. The
  // number 4000000000 does not fit a signed 32-bit int, so it must be written unsigned.
  std::vector<std::string> trace =
    Lines(Captured([&] { stock->AddTrade(trade_f{0, 7, Price(0.5), 1700000002, 4000000000u}); }));
  const std::string insert = "INSERT INTO trades (productid, prize, date, number) VALUES "
                             "('7','0.50','1700000002','4000000000');";
  const std::vector<std::string> expected = {"SQLiteConnection::Exec(" + insert + ");", "   result: not an error",
                                             commit[0], commit[1], "new trade id 1"};  // row 1 is gone again
  EXPECT_EQ(trace, expected);
}

TEST_F(StockTest, AwkwardTextsAreStoredLiterallyAndReadBackUnchanged)
{
  // The texts must be distinct, because each also serves as a barcode and AddProduct finds the new
  // id by barcode. The 1000 digits test length and, being all digits, that a long number stays
  // text.
  const std::string texts[] = {
    "O'Brien's \"Brot\"",
    "x'); DROP TABLE products; --",
    "a;b; DELETE FROM trades; SELECT 1",
    "'; UPDATE products SET name='gotcha' WHERE '1'='1",
    "''''",
    "Käse Größe äöüß €",
    std::string(1000, '7'),
    "tab\there\tand\nnewline\r\n",
    "%s %d %n %%",
    "\\ back\\slash /* not a comment */",
    "",
  };
  std::vector<product_f> stored;
  for (const std::string& text : texts) {
    // The text goes through c_str(), so it ends at its first zero byte; none of these texts
    // contains one.
    product_f p = MakeProduct(text.c_str(), text.c_str());
    p.comment = text.c_str();
    int id = Add(p);
    // Ids count up from 1 in the fresh file: the first text is added while stored is empty and
    // must get 1.
    EXPECT_EQ(id, static_cast<int>(stored.size()) + 1) << text;
    p.id = id;
    stored.push_back(p);
  }
  ASSERT_EQ(Add(trade_f{0, 1, Price(1.0), 1700000000, 1}), 1);

  auto products = Products();
  ASSERT_EQ(products.size(), stored.size());
  for (size_t i = 0; i < stored.size(); i++) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(products[i]->id, stored[i].id);
    ExpectSameProduct(*products[i], stored[i]);
  }
  EXPECT_EQ(Trades().size(), 1u);  // no text reached the trades table either

  // The same texts through UpdateProduct, each row getting another row's text.
  for (size_t i = 0; i < stored.size(); i++) {
    product_f& p = stored[i];
    // Each row takes the text after its own, and the last takes the first, so each text passes
    // through UpdateProduct once.
    const std::string& other = texts[(i + 1) % stored.size()];
    p.name = other.c_str();
    p.comment = other.c_str();
    // Except after the wrap, the next row still has this text as its barcode when the update runs.
    // The added "#" keeps the two different.
    p.barcode = (other + "#").c_str();
    Captured([&] { stock->UpdateProduct(p.id, p); });
  }
  products = Products();
  ASSERT_EQ(products.size(), stored.size());
  for (size_t i = 0; i < stored.size(); i++) {
    SCOPED_TRACE(texts[i]);
    ExpectSameProduct(*products[i], stored[i]);
  }
}

TEST_F(StockTest, QuotesAreDoubledInTheStatementText)
{
  std::string trace = Captured([&] { stock->AddProduct(MakeProduct("it's", "x'); DROP TABLE products; --")); });
  // The comment is part of the searched text too, so the doubling is checked in three columns at
  // once.
  EXPECT_NE(trace.find("VALUES ('it''s','x''); DROP TABLE products; --','comment of it''s',"), std::string::npos)
    << trace;
  // The id lookup builds its own statement from the barcode, so the quote must be doubled there as
  // well for the row to be found.
  EXPECT_NE(trace.find("WHERE barcode='x''); DROP TABLE products; --';"), std::string::npos) << trace;
  EXPECT_NE(trace.find("new id 1\n"), std::string::npos) << trace;
  EXPECT_EQ(Direct("SELECT count(*) FROM products"), "1");
}

TEST_F(StockTest, ZeroByteEndsTheValueButNotTheStatement)
{
  // The explicit length keeps the text after the zero byte. It counts 30 characters, the inner
  // zero among them, and the terminating zero.
  std::string withZero("ab\0'); DROP TABLE products; --", 31);
  product_f p = MakeProduct(BString(withZero), "4711");
  p.comment = BString(withZero);
  p.supplies = 42;
  EXPECT_EQ(Add(p), 1);
  auto products = Products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0]->name, "ab");
  EXPECT_EQ(products[0]->comment, "ab");
  // Barcode follows the cut name in the statement, and supplies follows the cut comment. Both
  // arriving intact shows that only the value ended at the zero byte, while the rest of the INSERT
  // was still written.
  EXPECT_EQ(products[0]->barcode, "4711");
  EXPECT_EQ(products[0]->supplies, 42);
}

TEST_F(StockTest, PricesAreWrittenWithTwoDecimalsAndReadBackToTheCent)
{
  // Around the limits of a float (24 bits: whole numbers only above 2^24 cents) and of the till.
  struct Case {
    int64 cents;
    const char* literal;
    const char* stored;
  };
  // A price is written as text with two decimals, but the FLOAT column turns it into a number, so
  // '20.00' reads back as 20.0. The case 131072.01 shows why a float will not do: floats there are
  // 1/64 apart, the nearest is 131072.015625, and that rounds to 131072.02.
  const Case cases[] = {
    {250, "'2.50'", "2.5"},
    {124, "'1.24'", "1.24"},
    {0, "'0.00'", "0.0"},
    {-333, "'-3.33'", "-3.33"},
    {2000, "'20.00'", "20.0"},
    {1, "'0.01'", "0.01"},
    {13107201, "'131072.01'", "131072.01"},
    {99999999, "'999999.99'", "999999.99"},
    {20000001, "'200000.01'", "200000.01"},
    {Money::kMaxPriceCents, "'99999999.99'", "99999999.99"},
  };
  int productId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    BString barcode;
    // Makes the barcode differ per case, so that AddProduct's lookup finds the row just added. The
    // literal brings its quotes along, and these are doubled in the statement.
    barcode << "code " << c.literal;
    product_f product = MakeProduct("p", barcode);
    product.prize = Money::FromCents(c.cents);
    std::string trace = Captured([&] { productId = stock->AddProduct(product); });
    // The commas on both sides tie the match to the price column; the barcode has the same digits
    // but has doubled quotes around them.
    EXPECT_NE(trace.find(std::string(",") + c.literal + ","), std::string::npos) << trace;
    trace = Captured([&] { stock->AddTrade(trade_f{0, productId, Money::FromCents(c.cents), 1700000000, 1}); });
    EXPECT_NE(trace.find(std::string(",") + c.literal + ","), std::string::npos) << trace;

    BString sql;
    // Each product gets exactly one trade, so its id selects a single row in either table. Reading
    // through the second connection shows the stored value before the store's own conversion to
    // cents.
    sql << "SELECT prize FROM products WHERE id=" << productId;
    EXPECT_EQ(Direct(sql.String()), c.stored);
    sql = "";
    sql << "SELECT prize FROM trades WHERE productid=" << productId;
    EXPECT_EQ(Direct(sql.String()), c.stored);
  }
  auto products = Products();
  auto trades = Trades();
  ASSERT_EQ(products.size(), std::size(cases));
  ASSERT_EQ(trades.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    // Rows come back in id order and were added in case order, so the same index fits both.
    EXPECT_EQ(products[i]->prize.Cents(), cases[i].cents);
    EXPECT_EQ(trades[i]->prize.Cents(), cases[i].cents);
  }
}

TEST_F(StockTest, StoredPricesWithMoreDecimalsAreReadToTheNearestCent)
{
  struct Case {
    const char* stored;
    int64 cents;
  };
  // Halves are rounded away from zero, for negative prices too: 0.005 gives 1 cent and -0.005
  // gives -1. The double nearest to 2.675 lies slightly below it, yet 268 is expected, so cutting
  // off or a plain comparison with the half would not be enough.
  const Case cases[] = {
    {"1.239", 124}, {"1.234", 123}, {"0.005", 1}, {"-0.005", -1}, {"2.675", 268},
    {"0.1 + 0.2", 30}, {"99999999.994", Money::kMaxPriceCents}, {"1e2", 10000},
  };
  for (const Case& c : cases) {
    BString sql("INSERT INTO trades (productid, prize, date, number) VALUES ('1',");
    // The value is put in without quotes so that SQLite evaluates it: 0.1 + 0.2 is stored as a
    // double slightly above 0.3 and must still read as 30 cents. The rows are written directly
    // because the store itself writes only two decimals.
    sql << c.stored << ",'1700000000','1')";
    Direct(sql.String());
  }
  auto trades = Trades();
  ASSERT_EQ(trades.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(trades[i]->prize.Cents(), cases[i].cents) << cases[i].stored;
}

TEST_F(StockTest, RecordsRoundTripFieldByField)
{
  product_f withdrawn = MakeProduct("Alt", "0001", 9.99);
  withdrawn.valid = false;
  withdrawn.supplies = -17;
  // After January 2038 and in 2100: beyond 32 bits, signed and unsigned.
  withdrawn.insertdate = 2147483648;
  // The id has to be set before the trade is built, since the trade refers to the product by it.
  withdrawn.id = Add(withdrawn);
  // The number is above 2147483647 as well, so it checks that it is read back unsigned.
  const trade_f trade{0, withdrawn.id, Price(9.99), 4102444800 + 123, 4000000000u};
  int tradeId = Add(trade);

  auto products = Products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0]->id, withdrawn.id);
  ExpectSameProduct(*products[0], withdrawn);

  auto trades = Trades();
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0]->id, tradeId);
  EXPECT_EQ(trades[0]->productid, trade.productid);
  EXPECT_EQ(trades[0]->prize, trade.prize);
  EXPECT_EQ(trades[0]->date, trade.date);
  EXPECT_EQ(trades[0]->number, trade.number);
}

TEST_F(StockTest, IdsAscendAndMatchTheLoadedRows)
{
  std::vector<int> productIds;
  for (const char* barcode : {"1", "2", "3"})
    productIds.push_back(Add(MakeProduct("p", barcode)));
  std::vector<int> tradeIds;
  for (int i = 0; i < 5; i++)
    tradeIds.push_back(Add(trade_f{0, productIds[0], Price(1.0), 1700000000, 1}));
  // Removes the trade with the highest id and adds another. SQLite may give the freed id out
  // again, so the test asks only that the new id is above those of the trades still there.
  Captured([&] { stock->RemoveTrade(tradeIds.back()); });
  // The new id replaces the removed one, so tradeIds lists exactly the rows now in the table.
  tradeIds.back() = Add(trade_f{0, productIds[0], Price(1.0), 1700000000, 1});

  for (size_t i = 1; i < productIds.size(); i++)
    EXPECT_GT(productIds[i], productIds[i - 1]);
  for (size_t i = 1; i < tradeIds.size(); i++)
    EXPECT_GT(tradeIds[i], tradeIds[i - 1]);

  auto trades = Trades();
  // Equal sizes are asserted first; after that the loaded order must match the order in which the
  // ids were given.
  ASSERT_EQ(trades.size(), tradeIds.size());
  for (size_t i = 0; i < trades.size(); i++)
    EXPECT_EQ(trades[i]->id, tradeIds[i]);
}

TEST_F(StockTest, ProductsLoadInAscendingIdOrder)
{
  // Written directly, because the store chooses ids itself. Without a column list the values
  // follow the table's order: id, name, barcode, comment, prize, supplies, valid, insertdate. The
  // ids are inserted as 3, 1, 2 and must load as 1, 2, 3.
  Direct("INSERT INTO products VALUES ('3','drei','c3','','3.00','3','1','0')");
  Direct("INSERT INTO products VALUES ('1','eins','c1','','1.00','1','1','0')");
  Direct("INSERT INTO products VALUES ('2','zwei','c2','','2.00','2','0','0')");
  auto products = Products();
  ASSERT_EQ(products.size(), 3u);
  const char* names[] = {"eins", "zwei", "drei"};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(products[i]->id, i + 1);
    EXPECT_EQ(products[i]->name, names[i]);
  }
  // Index 1 is id 2, "zwei", the one row written with valid '0'.
  EXPECT_FALSE(products[1]->valid);
}

TEST_F(StockTest, NullAndNonNumericColumnsLoadAsEmptyAndZero)
{
  // The columns left out are NULL as well as the name, so this one row covers a NULL in each
  // column except the id.
  Direct("INSERT INTO products (id, name) VALUES (5, NULL)");
  auto products = Products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0]->id, 5);
  EXPECT_EQ(products[0]->name, "");
  EXPECT_EQ(products[0]->barcode, "");
  EXPECT_EQ(products[0]->comment, "");
  EXPECT_EQ(products[0]->prize, Money());
  EXPECT_EQ(products[0]->supplies, 0);
  EXPECT_FALSE(products[0]->valid);
  EXPECT_EQ(products[0]->insertdate, 0);

  // One value per row in the integer columns and the price, each read as atoi / atof would.
  struct Case {
    const char* value;
    int32 integer;
    int64 cents;
  };
  // Reading takes the leading number and drops the rest: '12x' gives 12 as an integer and 1200
  // cents as a price, while '2.5x' gives 2 but 250 cents. Text without a leading number gives 0.
  const Case cases[] = {
    {"NULL", 0, 0}, {"'abc'", 0, 0}, {"''", 0, 0}, {"'12x'", 12, 1200}, {"'-5'", -5, -500}, {"' 7'", 7, 700}, {"'2.5x'", 2, 250},
  };
  for (const Case& c : cases) {
    BString sql("INSERT INTO trades (productid, prize, date, number) VALUES (");
    // The same value goes into productid, prize and date. The number stays '3', so a wrong column
    // order would show there.
    sql << c.value << "," << c.value << "," << c.value << ",'3')";
    Direct(sql.String());
  }
  auto trades = Trades();
  ASSERT_EQ(trades.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].value);
    EXPECT_EQ(trades[i]->id, static_cast<int32>(i) + 1);
    EXPECT_EQ(trades[i]->productid, cases[i].integer);
    EXPECT_EQ(trades[i]->prize.Cents(), cases[i].cents);
    EXPECT_EQ(trades[i]->date, cases[i].integer);
    EXPECT_EQ(trades[i]->number, 3u);
  }
}

TEST_F(StockTest, LoadersTraceTheirQueryAndItsResult)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
  // Returns the trace and passes the record count out through the reference, so one call checks
  // both. The lists are local and new each time; records from an earlier call cannot be counted
  // again.
  auto loadBoth = [&](size_t& loaded) {
    RecordList<product_f> products;
    RecordList<trade_f> trades;
    std::vector<std::string> trace = Lines(Captured([&] {
      stock->GetProducts(&products);
      stock->GetTrades(&trades);
    }));
    loaded = static_cast<size_t>(products.CountItems() + trades.CountItems());
    return trace;
  };

  size_t loaded = 0;
  std::vector<std::string> expected = {
    "SQLiteConnection::Exec(SELECT * FROM products);", "   result: not an error",
    "SQLiteConnection::Exec(SELECT * FROM trades);", "   result: not an error"};
  EXPECT_EQ(loadBoth(loaded), expected);
  EXPECT_EQ(loaded, 2u);

  Direct("DROP TABLE trades");
  Direct("DROP TABLE products");
  // Entries 1 and 3 are the result lines of the two queries. The queries themselves stay the same,
  // and the second one must still run after the first has failed.
  expected[1] = "   result: no such table: products";
  expected[3] = "   result: no such table: trades";
  EXPECT_EQ(loadBoth(loaded), expected);
  EXPECT_EQ(loaded, 0u);
}

TEST_F(StockTest, ChangesOfRowsThatDoNotExistChangeNothing)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
  std::string trace = Captured([&] {
    stock->UpdateTrade(77, trade_f{0, 9, Price(9.0), 9, 9});
    stock->RemoveTrade(78);
    stock->UpdateProduct(79, MakeProduct("neu", "neu"));
  });
  // The calls match no row, which SQLite does not treat as an error. The COMMIT after each is the
  // one statement that may fail, since no transaction is open.
  for (const std::string& line : Lines(trace)) {
    if (line.starts_with("   result: ") && line != "   result: not an error") {
      EXPECT_EQ(line, "   result: cannot commit - no transaction is active");
    }
  }
  auto trades = Trades();
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0]->number, 3u);
  auto products = Products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0]->name, "Brot");
}

TEST_F(StockTest, FailedInsertsReturnMinusOneAndShowOnlyInTheTrace)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
  // Dropped over the second connection after two inserts that worked, so the store's connection
  // still has a last row id of 1 that could be returned by mistake.
  Direct("DROP TABLE trades");
  Direct("DROP TABLE products");

  int tradeId = 0;
  std::string trace = Captured([&] { EXPECT_NO_THROW(tradeId = stock->AddTrade(trade_f{0, 1, Price(1.0), 1, 1})); });
  EXPECT_EQ(tradeId, -1);  // not the row id of the earlier insert
  EXPECT_NE(trace.find("   result: no such table: trades\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("new trade id -1\n"), std::string::npos) << trace;

  int productId = 0;
  trace = Captured([&] { EXPECT_NO_THROW(productId = stock->AddProduct(MakeProduct("Milch", "4002"))); });
  EXPECT_EQ(productId, -1);
  EXPECT_NE(trace.find("   result: no such table: products\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("new id -1\n"), std::string::npos) << trace;

  RecordList<product_f> products;
  RecordList<trade_f> trades;
  // None of these calls may throw when its table is gone, and the loads must leave their lists
  // empty.
  Captured([&] {
    EXPECT_NO_THROW(stock->UpdateTrade(1, trade_f{}));
    EXPECT_NO_THROW(stock->RemoveTrade(1));
    EXPECT_NO_THROW(stock->GetProducts(&products));
    EXPECT_NO_THROW(stock->GetTrades(&trades));
  });
  EXPECT_TRUE(products.IsEmpty());
  EXPECT_TRUE(trades.IsEmpty());
}

TEST_F(StockTest, ConcurrentCallersAreSerialisedOneOperationAtATime)
{
  constexpr int kThreads = 4;
  constexpr int kTradesEach = 40;
  // Sized before the threads start and not resized afterwards, so each thread can append to its
  // own inner vector without a lock.
  std::vector<std::vector<int>> ids(kThreads);
  Watchdog watchdog(std::chrono::seconds(60), "concurrent store calls");
  std::string trace = Captured([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
      // t is captured by value because the loop changes it while the threads run; the rest is
      // captured by reference and stays alive until the joins below.
      threads.emplace_back([&, t] {
        for (int i = 0; i < kTradesEach; i++)
          ids[t].push_back(stock->AddTrade(trade_f{0, t + 1, Price(1.0), 1700000000 + t, static_cast<uint32>(i)}));
        RecordList<trade_f> list;
        stock->GetTrades(&list);
      });
    }
    // Joined inside the captured call, so the trace contains the output of each thread to its end.
    for (std::thread& thread : threads)
      thread.join();
  });

  std::set<int> all;
  for (const std::vector<int>& own : ids) {
    // Within one thread the ids must ascend; between threads they may interleave in any way.
    for (size_t i = 1; i < own.size(); i++)
      EXPECT_GT(own[i], own[i - 1]);
    all.insert(own.begin(), own.end());
  }
  // 4 threads with 40 trades each give 160 ids. A set drops duplicates, so an id handed to two
  // threads would make it smaller.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kTradesEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(Trades().size(), all.size());

  // Each operation's lines stay together: an insert is followed by its result, COMMIT, its
  // result and the new id, never by another thread's line.
  std::vector<std::string> lines = Lines(trace);
  for (size_t i = 0; i < lines.size(); i++) {
    if (!lines[i].starts_with("SQLiteConnection::Exec(INSERT"))
      continue;
    // An insert takes five lines: the Exec at i, its result at i + 1, COMMIT at i + 2, its result
    // at i + 3 and the new id at i + 4. The bound is asserted before these are read.
    ASSERT_LT(i + 4, lines.size());
    EXPECT_EQ(lines[i + 1], "   result: not an error");
    EXPECT_EQ(lines[i + 2], "SQLiteConnection::Exec(COMMIT);");
    EXPECT_TRUE(lines[i + 4].starts_with("new trade id ")) << lines[i + 4];
  }
  // And each load's query is followed by its own result.
  int loads = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] != "SQLiteConnection::Exec(SELECT * FROM trades);")
      continue;
    loads++;
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1], "   result: not an error");
  }
  // Each thread loads once. The load by Trades() above has a capture of its own and is not in this
  // trace.
  EXPECT_EQ(loads, kThreads);
}

// Between Begin and Commit the changes are one: no "COMMIT" after each of them, and a Rollback
// takes them all back. Outside a transaction each change is still followed by "COMMIT".
TEST_F(StockTest, ATransactionWritesItsChangesTogetherOrNotAtAll)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  product_f changed = MakeProduct("Brot", "4001", 2.5);
  changed.supplies = 7;
  std::string trace = Captured([&] {
    ASSERT_EQ(stock->Begin(), 0);
    EXPECT_TRUE(stock->InTransaction());
    // The insert gets id 1 although it is rolled back; the second transaction below gets 1 again,
    // because the row is gone by then.
    EXPECT_EQ(stock->AddTrade(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
    EXPECT_EQ(stock->UpdateProduct(1, changed), 0);
    stock->Rollback();
  });
  EXPECT_FALSE(stock->InTransaction());
  // Neither the insert nor the update may send its usual COMMIT here, because the first one would
  // end the transaction and leave the rollback nothing to undo.
  EXPECT_EQ(trace.find("Exec(COMMIT)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("SQLiteConnection::Exec(BEGIN IMMEDIATE);\n   result: not an error\n"), std::string::npos);
  EXPECT_NE(trace.find("SQLiteConnection::Exec(ROLLBACK);\n   result: not an error\n"), std::string::npos);
  EXPECT_TRUE(Trades().empty());
  // The value set by MakeProduct is 10. The update to 7 worked inside the transaction and must be
  // gone after the rollback.
  EXPECT_EQ(Products().at(0)->supplies, 10);

  trace = Captured([&] {
    ASSERT_EQ(stock->Begin(), 0);
    EXPECT_EQ(stock->AddTrade(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
    EXPECT_EQ(stock->Commit(), 0);
  });
  // The last line is the result of the COMMIT. With a transaction open it succeeds, unlike the one
  // sent after a change outside a transaction.
  EXPECT_EQ(Lines(trace).back(), "   result: not an error");
  EXPECT_EQ(Trades().size(), 1u);

  // Outside a transaction the removal takes effect at once. The COMMIT after it fails, and the
  // call must still return 0.
  trace = Captured([&] { EXPECT_EQ(stock->RemoveTrade(1), 0); });
  EXPECT_NE(trace.find("SQLiteConnection::Exec(COMMIT);\n   result: cannot commit - no transaction is active\n"),
            std::string::npos);
  EXPECT_TRUE(Trades().empty());
}

// A change that fails says so, and the store keeps SQLite's reason.
TEST_F(StockTest, FailedChangesReportTheirReason)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  // The products table stays, so the update at the end has something to work on.
  Direct("DROP TABLE trades");
  Captured([&] {
    EXPECT_EQ(stock->UpdateTrade(1, trade_f{}), -1);
    // Read straight after the failed call, before another statement can replace the reason.
    EXPECT_EQ(stock->LastError(), "no such table: trades");
    EXPECT_EQ(stock->RemoveTrade(1), -1);
    RecordList<trade_f> list;
    EXPECT_EQ(stock->GetTrades(&list), -1);
    EXPECT_EQ(stock->Begin(), 0);
    EXPECT_EQ(stock->AddTrade(trade_f{0, 1, Price(1.0), 1, 1}), -1);
    // The failed insert does not end the transaction, so it is closed here. The update below then
    // runs on its own and must succeed despite the errors before it.
    stock->Rollback();
    EXPECT_EQ(stock->UpdateProduct(1, MakeProduct("Brot", "4001", 2.0f)), 0);
  });
  // The failed statements and the rollback must leave a file that still passes the store's check.
  EXPECT_EQ(stock->CheckFile(), 0);
}

}  // namespace
