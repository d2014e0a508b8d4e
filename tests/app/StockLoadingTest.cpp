// Tests of what the store reads back: prices to the cent, records field by field, ids and their
// order, odd column values, and the loaders' trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Stock.h"
#include "tests/support/Price.h"
#include "tests/support/StockFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/Trace.h"

namespace {

// Puts rows into the store and checks what its loaders make of them. Ordinary records go in
// through the store's own add calls; values those calls would not write, such as NULL, text in
// number columns or prices with three decimals, go in as plain SQL through Direct. Products and
// Trades then load the tables, and the rows are matched with the cases by index, so the order of
// insertion matters. Where the SQL text or its result is the subject, Captured collects the trace
// that the store's calls print.
TEST_F(StockTest, PricesAreWrittenWithTwoDecimalsAndReadBackToTheCent)
{
  // Around the limits of a float (24 bits: whole numbers only above 2^24 cents) and of the till.
  struct Case {
    // The literal is the text the INSERT must contain, quotes included. The stored text is what
    // SQLite gives back for the column, which holds a real number: '2.50' comes back as 2.5 and
    // '20.00' as 20.0.
    int64 cents;
    const char* literal;
    const char* stored;
  };
  // For example, the float nearest to 131072.01 is 131072.015625, which would come back as
  // 131072.02.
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
    barcode << "code " << c.literal;
    product_f product = MakeProduct("p", barcode);
    product.prize = Money::FromCents(c.cents);
    std::string trace = Captured([&] { productId = ValueOf(stock->AddProduct(product), -1); });
    // The commas on both sides make sure that a whole value matches, not a part of a longer one.
    EXPECT_NE(trace.find(std::string(",") + c.literal + ","), std::string::npos) << trace;
    trace = Captured([&] { EXPECT_GT(ValueOf(stock->AddTrade(trade_f{0, productId, Money::FromCents(c.cents), 1700000000, 1})), 0); });
    EXPECT_NE(trace.find(std::string(",") + c.literal + ","), std::string::npos) << trace;

    // Reading the column with plain SQL leaves out the store's own conversion, so a mistake in
    // writing cannot be hidden by an opposite one in reading.
    BString sql;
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
    EXPECT_EQ(products[i]->prize.Cents(), cases[i].cents);
    EXPECT_EQ(trades[i]->prize.Cents(), cases[i].cents);
  }
}

// Rounding goes to the nearest cent, and halves go away from zero for both signs.
TEST_F(StockTest, StoredPricesWithMoreDecimalsAreReadToTheNearestCent)
{
  struct Case {
    const char* stored;
    int64 cents;
  };
  // 0.005 gives 1 and -0.005 gives -1. As a double, 2.675 lies slightly below its written value
  // and must still give 268, while 0.1 + 0.2 lies slightly above 0.30 and must give 30.
  // 99999999.994 is rounded down and so stays at the highest price.
  const Case cases[] = {
    {"1.239", 124}, {"1.234", 123}, {"0.005", 1}, {"-0.005", -1}, {"2.675", 268},
    {"0.1 + 0.2", 30}, {"99999999.994", Money::kMaxPriceCents}, {"1e2", 10000},
  };
  for (const Case& c : cases) {
    // The price is left unquoted, so SQLite evaluates it as an expression; in quotes, 0.1 + 0.2
    // would be text.
    BString sql("INSERT INTO trades (productid, prize, date, number) VALUES ('1',");
    sql << c.stored << ",'1700000000','1')";
    Direct(sql.String());
  }
  auto trades = Trades();
  ASSERT_EQ(trades.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(trades[i]->prize.Cents(), cases[i].cents) << cases[i].stored;
}

// The values are chosen to differ from defaults and to strain the types: a withdrawn product,
// negative supplies, late dates and a large count.
TEST_F(StockTest, RecordsRoundTripFieldByField)
{
  product_f withdrawn = MakeProduct("Alt", "0001", 9.99);
  withdrawn.valid = false;
  withdrawn.supplies = -17;
  // After January 2038 and in 2100: beyond 32 bits, signed and unsigned.
  withdrawn.insertdate = 2147483648;
  withdrawn.id = Add(withdrawn);
  // The count fits 32 bits only without a sign; read as a signed number it would be -294967296.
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

// The last trade is removed and another added in its place. Its id must be above the fourth
// trade's, but whether it repeats the removed one is left open.
TEST_F(StockTest, IdsAscendAndMatchTheLoadedRows)
{
  std::vector<int> productIds;
  for (const char* barcode : {"1", "2", "3"})
    productIds.push_back(Add(MakeProduct("p", barcode)));
  std::vector<int> tradeIds;
  for (int i = 0; i < 5; i++)
    tradeIds.push_back(Add(trade_f{0, productIds[0], Price(1.0), 1700000000, 1}));
  Captured([&] { EXPECT_TRUE(Succeeded(stock->RemoveTrade(tradeIds.back()))); });
  tradeIds.back() = Add(trade_f{0, productIds[0], Price(1.0), 1700000000, 1});

  for (size_t i = 1; i < productIds.size(); i++)
    EXPECT_GT(productIds[i], productIds[i - 1]);
  for (size_t i = 1; i < tradeIds.size(); i++)
    EXPECT_GT(tradeIds[i], tradeIds[i - 1]);

  auto trades = Trades();
  ASSERT_EQ(trades.size(), tradeIds.size());
  for (size_t i = 0; i < trades.size(); i++)
    EXPECT_EQ(trades[i]->id, tradeIds[i]);
}

// The rows go in as 3, 1, 2. The loader's query has no ORDER BY, so the order depends on how
// SQLite walks the table.
TEST_F(StockTest, ProductsLoadInAscendingIdOrder)
{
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
  EXPECT_FALSE(products[1]->valid);
}

TEST_F(StockTest, NullAndNonNumericColumnsLoadAsEmptyAndZero)
{
  // The columns not named here must load as empty text, zero or false.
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
  // The leading part that reads as a number counts, and a leading blank is skipped: '12x' gives 12
  // and 12.00, and '2.5x' gives 2 as an integer but 2.50 as a price.
  const Case cases[] = {
    {"NULL", 0, 0}, {"'abc'", 0, 0}, {"''", 0, 0}, {"'12x'", 12, 1200}, {"'-5'", -5, -500}, {"' 7'", 7, 700}, {"'2.5x'", 2, 250},
  };
  for (const Case& c : cases) {
    BString sql("INSERT INTO trades (productid, prize, date, number) VALUES (");
    // The same value goes into productid, prize and date; the fixed count of 3 shows that the
    // neighbouring column is unaffected.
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
  // The lambda returns the trace and hands back the number of loaded records through its
  // parameter, so both can be checked after one run.
  auto loadBoth = [&](size_t& loaded) {
    RecordList<product_f> products;
    RecordList<trade_f> trades;
    std::vector<std::string> trace = Lines(Captured([&] {
      static_cast<void>(stock->GetProducts(&products));  // the trace tells how it went
      static_cast<void>(stock->GetTrades(&trades));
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

  // Without the tables both queries fail. The second loader still runs, each trace line names the
  // missing table, and the lists stay empty.
  Direct("DROP TABLE trades");
  Direct("DROP TABLE products");
  expected[1] = "   result: no such table: products";
  expected[3] = "   result: no such table: trades";
  EXPECT_EQ(loadBoth(loaded), expected);
  EXPECT_EQ(loaded, 0u);
}

}  // namespace
