// Tests of the store's statements: their text and trace, quoting of awkward texts, and changes or
// inserts that fail or find no row.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Stock.h"
#include "tests/support/Price.h"
#include "tests/support/StockFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/Trace.h"

namespace {

TEST_F(StockTest, AddProductTracesItsStatementsAndReadsTheIdBackByBarcode)
{
  product_f p = MakeProduct("Brot", "4001", 2.5);
  p.supplies = 7;
  int id = 0;
  std::vector<std::string> trace = Lines(Captured([&] { id = ValueOf(stock->AddProduct(p)); }));
  EXPECT_EQ(id, 1);
  const std::string insert =
    "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) VALUES "
    "('Brot','4001','comment of Brot','2.50','7','1','1700000000');";
  // The trace is compared line by line, so order counts: insert, COMMIT, then the SELECT that
  // finds the new id by barcode. No transaction was begun, so the insert has already taken effect
  // and the COMMIT is expected to answer with an error that does not make the call fail.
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

TEST_F(StockTest, ChangingStatementsHaveTheirExactTextAndEachIsFollowedByCommit)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);

  // MakeProduct builds the comment from the name, so this one quote must come out doubled in two
  // columns.
  product_f changed = MakeProduct("Brot's", "4001", 3.0);
  changed.valid = false;
  changed.supplies = -2;
  const std::string commit[] = {"SQLiteConnection::Exec(COMMIT);",
                                "   result: cannot commit - no transaction is active"};
  struct Case {
    std::function<void()> call;
    std::string statement;
  };
  // The cases run in order and build on each other: trade 1 is updated before it is removed. The
  // trade record carries id 99 while the argument is 1; the expected WHERE id=1 shows that the
  // argument picks the row and the id in the record is ignored.
  const Case cases[] = {
    {[&] { EXPECT_TRUE(Succeeded(stock->UpdateProduct(1, changed))); },
     "UPDATE products SET name='Brot''s' , barcode='4001' , comment='comment of Brot''s' , prize='3.00' , "
     "supplies='-2' , valid='0' , insertdate='1700000000' WHERE id=1"},
    {[&] { EXPECT_TRUE(Succeeded(stock->UpdateTrade(1, trade_f{99, 1, Price(2.25), 1700000001, 4}))); },
     "UPDATE trades SET productid='1' , prize='2.25' , date='1700000001' , number='4' WHERE id=1"},
    {[&] { EXPECT_TRUE(Succeeded(stock->RemoveTrade(1))); }, "DELETE FROM trades WHERE id=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    std::vector<std::string> trace = Lines(Captured(c.call));
    const std::vector<std::string> expected = {"SQLiteConnection::Exec(" + c.statement + ");",
                                               "   result: not an error", commit[0], commit[1]};
    EXPECT_EQ(trace, expected);
  }

  // The number 4000000000 is above the largest signed 32-bit value, 2147483647, so it would come
  // out negative if it were written as a signed int.
  std::vector<std::string> trace =
    Lines(Captured([&] { EXPECT_GT(ValueOf(stock->AddTrade(trade_f{0, 7, Price(0.5), 1700000002, 4000000000u})), 0); }));
  const std::string insert = "INSERT INTO trades (productid, prize, date, number) VALUES "
                             "('7','0.50','1700000002','4000000000');";
  const std::vector<std::string> expected = {"SQLiteConnection::Exec(" + insert + ");", "   result: not an error",
                                             commit[0], commit[1], "new trade id 1"};  // row 1 is gone again
  EXPECT_EQ(trace, expected);
}

TEST_F(StockTest, AwkwardTextsAreStoredLiterallyAndReadBackUnchanged)
{
  // Each text is also used as a barcode, and AddProduct looks its new id up by barcode, so the
  // texts must differ from one another. They cover quotes, statement ends, SQL comments, format
  // specifiers, control characters, UTF-8, a long value and the empty one.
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
  // Holds what each row should contain, in insertion order, which is also the id order in which
  // the rows are loaded back.
  std::vector<product_f> stored;
  for (const std::string& text : texts) {
    product_f p = MakeProduct(text.c_str(), text.c_str());
    p.comment = text.c_str();
    int id = Add(p);
    // Ids start at 1 in the fresh file, so the third text, added while two records are stored,
    // must get id 3.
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
    // The index wraps round: with eleven texts, row index 10 takes texts[0].
    const std::string& other = texts[(i + 1) % stored.size()];
    p.name = other.c_str();
    p.comment = other.c_str();
    // When row i is updated, row i + 1 still has this text as its barcode, except after the wrap;
    // the "#" keeps the two barcodes apart.
    p.barcode = (other + "#").c_str();
    Captured([&] { EXPECT_TRUE(Succeeded(stock->UpdateProduct(p.id, p))); });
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
  std::string trace = Captured([&] { EXPECT_GT(ValueOf(stock->AddProduct(MakeProduct("it's", "x'); DROP TABLE products; --"))), 0); });
  EXPECT_NE(trace.find("VALUES ('it''s','x''); DROP TABLE products; --','comment of it''s',"), std::string::npos)
    << trace;
  // The barcode goes into a second statement, the id lookup, and needs the same doubling there.
  // Without it the lookup would end at the quote and the id would not be found.
  EXPECT_NE(trace.find("WHERE barcode='x''); DROP TABLE products; --';"), std::string::npos) << trace;
  EXPECT_NE(trace.find("new id 1\n"), std::string::npos) << trace;
  // Asked over a second connection, so the answer comes from the file: the table still exists and
  // holds the one row.
  EXPECT_EQ(Direct("SELECT count(*) FROM products"), "1");
}

TEST_F(StockTest, ZeroByteEndsTheValueButNotTheStatement)
{
  // The length is given because a plain C string would stop at the first zero byte. 31 is the 30
  // characters of the literal, inner zero included, plus its terminating zero.
  std::string withZero("ab\0'); DROP TABLE products; --", 31);
  product_f p = MakeProduct(BString(withZero), "4711");
  p.comment = BString(withZero);
  p.supplies = 42;
  EXPECT_EQ(Add(p), 1);
  auto products = Products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0]->name, "ab");
  EXPECT_EQ(products[0]->comment, "ab");
  // Barcode and supplies come after the cut texts in the INSERT, so their arrival shows that the
  // statement went on past the zero byte.
  EXPECT_EQ(products[0]->barcode, "4711");
  EXPECT_EQ(products[0]->supplies, 42);
}

TEST_F(StockTest, ChangesOfRowsThatDoNotExistChangeNothing)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
  // An UPDATE or DELETE that matches no row is not an error in SQLite, so these calls report
  // success.
  std::string trace = Captured([&] {
    EXPECT_TRUE(Succeeded(stock->UpdateTrade(77, trade_f{0, 9, Price(9.0), 9, 9})));
    EXPECT_TRUE(Succeeded(stock->RemoveTrade(78)));
    EXPECT_TRUE(Succeeded(stock->UpdateProduct(79, MakeProduct("neu", "neu"))));
  });
  // The COMMIT after each change is the one statement allowed to fail here.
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

TEST_F(StockTest, FailedInsertsGiveNoIdAndSayWhyWithoutThrowing)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  ASSERT_EQ(Add(trade_f{0, 1, Price(2.5), 1700000000, 3}), 1);
  // The tables are dropped only after both inserts worked, so the store's connection still
  // remembers row id 1 from them. A failed insert must not hand that id out.
  Direct("DROP TABLE trades");
  Direct("DROP TABLE products");

  Result trade;
  std::string trace = Captured([&] { EXPECT_NO_THROW(trade = stock->AddTrade(trade_f{0, 1, Price(1.0), 1, 1})); });
  EXPECT_EQ(trade.Reason(), "no such table: trades");  // no id, not the row id of the earlier insert
  EXPECT_NE(trace.find("   result: no such table: trades\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("new trade id -1\n"), std::string::npos) << trace;

  Result product;
  trace = Captured([&] { EXPECT_NO_THROW(product = stock->AddProduct(MakeProduct("Milch", "4002"))); });
  EXPECT_EQ(product.Reason(), "no such table: products");
  EXPECT_NE(trace.find("   result: no such table: products\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("new id -1\n"), std::string::npos) << trace;

  RecordList<product_f> products;
  RecordList<trade_f> trades;
  // Changes and loads have to report the failure through their result; the lists are checked
  // afterwards to be still empty.
  Captured([&] {
    EXPECT_NO_THROW(EXPECT_FALSE(stock->UpdateTrade(1, trade_f{}).IsOk()));
    EXPECT_NO_THROW(EXPECT_FALSE(stock->RemoveTrade(1).IsOk()));
    EXPECT_NO_THROW(EXPECT_FALSE(stock->GetProducts(&products).IsOk()));
    EXPECT_NO_THROW(EXPECT_FALSE(stock->GetTrades(&trades).IsOk()));
  });
  EXPECT_TRUE(products.IsEmpty());
  EXPECT_TRUE(trades.IsEmpty());
}

// A change that fails says so, and the store keeps SQLite's reason.
TEST_F(StockTest, FailedChangesReportTheirReason)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  // Only trades is dropped, so the product update further down can still succeed.
  Direct("DROP TABLE trades");
  Captured([&] {
    EXPECT_EQ(stock->UpdateTrade(1, trade_f{}).Reason(), "no such table: trades");
    EXPECT_EQ(stock->RemoveTrade(1).Reason(), "no such table: trades");
    RecordList<trade_f> list;
    EXPECT_EQ(stock->GetTrades(&list).Reason(), "no such table: trades");
    EXPECT_TRUE(Succeeded(stock->Begin()));
    EXPECT_EQ(stock->AddTrade(trade_f{0, 1, Price(1.0), 1, 1}).Reason(), "no such table: trades");
    // The failed insert leaves the transaction begun above open; it has to be ended here, or the
    // product update would become part of it.
    stock->Rollback();
    EXPECT_TRUE(Succeeded(stock->UpdateProduct(1, MakeProduct("Brot", "4001", 2.0f))));
  });
  // The file check must still pass after the failed statements and the rollback.
  EXPECT_TRUE(Succeeded(stock->CheckFile()));
}

}  // namespace
