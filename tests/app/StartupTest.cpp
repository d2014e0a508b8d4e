// Tests of start-up: the window, directories, announced products and baskets built from stored trades.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/SQLConnection.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Price.h"
#include "tests/support/RecordFields.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TillHarness.h"

namespace {

namespace fs = std::filesystem;

// Starts a whole till in a temporary directory and checks what start-up leaves behind: the window
// calls, the resolved paths, the announced products and the baskets rebuilt from stored trades.
// Settings and rows have to be in place before the till is constructed, because its start-up reads
// them. Tests that need rows therefore create the schema with a Stock in a block of its own, which
// ends before the till opens the same file. The results are then read from the app's lists, from
// its guard and from the messages sent to the window. The regrouping tests call Sync and take the
// guard's lock before they walk the baskets.
TEST(StartupEmptyStore, CreatesShowsTheWindowAndAnnouncesNothing)
{
  TillDirectory dir;
  RunningTill till(dir.Path());

  EXPECT_EQ(till.Window().Calls(), (std::vector<std::string>{"CreateMainWindow", "ShowMainWindow"}));
  BRect frame = till.Window().WindowFrame();
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 300);
  EXPECT_EQ(frame.right, 400);
  EXPECT_EQ(frame.bottom, 700);
  EXPECT_EQ(till.Window().WindowTitle(), "testapp");
  // List and guard are compared by address: the window has to work on the app's own objects, not
  // on copies that would go stale.
  EXPECT_EQ(till.Window().BasketsList(), &till.App().BasketsList());
  EXPECT_EQ(till.Window().Guard(), &till.App().Guard());

  // Without products, start-up sends no ADD_PRODUCT at all, rather than one without records.
  EXPECT_TRUE(till.SentMessages().empty());
  EXPECT_EQ(till.App().BasketsList().CountItems(), 0);
  EXPECT_EQ(till.App().ProductsList().CountItems(), 0);
  EXPECT_TRUE(till.App().IsCursorHidden());

  // The schema exists in a new file beside the program, and the program's directory is the
  // working directory.
  ASSERT_TRUE(fs::exists(dir.DatabaseFile()));
  // The schema's tables are products and trades. A further table changes this count, even one
  // SQLite adds by itself, as it does for AUTOINCREMENT.
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM sqlite_master WHERE type='table'"), "2");
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  // getcwd returns a path with symbolic links resolved, while the right side is used as it stands,
  // so the test's directory must not be reached through a link.
  EXPECT_EQ(fs::path(cwd), fs::path(dir.Path()));
}

// One set of settings with the places it must lead to. Both expected paths are relative to the
// program's directory, even where the setting is absolute; "." is that directory itself.
struct PathCase {
  const char* name;
  std::map<std::string, std::string> attributes;
  std::string databaseFile;  // below the program's directory
  std::string exportDir;     // below the program's directory
};

// GoogleTest finds this function through the argument's namespace and prints a failing case by its
// name instead of as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out)
{
  *out << c.name;
}

class StartupPaths : public ::testing::TestWithParam<PathCase> {};

// Checks that the database and the export directory exist after start-up, and that the app reports
// the same places.
TEST_P(StartupPaths, ResolvesAndCreatesTheDirectories)
{
  TillDirectory dir;
  // rfind with position 0 matches at the start of the value and nowhere else. substr(1) then drops
  // the "@" but keeps the slash, so "@/out" becomes the directory's path followed by "/out".
  for (const auto& [name, value] : GetParam().attributes) {
    // "@/" stands for the test's own directory, to build absolute settings.
    std::string resolved = value.rfind("@/", 0) == 0 ? dir.Path() + value.substr(1) : value;
    dir.SetSetting(name, resolved);
  }
  RunningTill till(dir.Path());
  EXPECT_TRUE(fs::is_regular_file(dir.File(GetParam().databaseFile))) << GetParam().databaseFile;
  EXPECT_TRUE(fs::is_directory(dir.File(GetParam().exportDir)));
  // canonical makes spellings such as "dir/." and "dir" equal. It throws for a path that does not
  // exist, so these two comparisons also depend on start-up having created the file and the
  // directory.
  EXPECT_EQ(fs::canonical(till.App().ExportPath().String()), fs::canonical(dir.File(GetParam().exportDir)));
  EXPECT_EQ(fs::canonical(till.App().DatabasePath().String()), fs::canonical(dir.File(GetParam().databaseFile)));
}

// No case goes deeper than one level below the program's directory, since start-up creates a
// single level. The case names become part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
  Settings, StartupPaths,
  ::testing::Values(PathCase{"defaults", {}, "ladora.db", "."},
                    PathCase{"relative", {{"databasePath", "data/shop.db"}, {"csvExportPath", "export"}},
                             "data/shop.db", "export"},
                    PathCase{"absolute", {{"databasePath", "@/abs/shop.db"}, {"csvExportPath", "@/out"}},
                             "abs/shop.db", "out"}),
  [](const auto& info) { return std::string(info.param.name); });

// The settings go through the stored form and come back from the window. shutdownOnExit is not set
// here, which also pins its default to false.
TEST(StartupSettings, HandsTheWelcomeLinesToTheWindow)
{
  TillDirectory dir;
  dir.SetSetting("welcomeString1", "Hallo");
  dir.SetSetting("welcomeString2", "im Laden");
  RunningTill till(dir.Path());
  config seen = till.Window().SettingsSeen();
  EXPECT_EQ(seen.welcomeString1, "Hallo");
  EXPECT_EQ(seen.welcomeString2, "im Laden");
  EXPECT_FALSE(seen.shutdownOnExit);
}

// The app is constructed directly, so that the exception from its constructor can be caught here.
TEST(StartupFailure, StopsBeforeAnyWindowWhenTheDatabaseCannotBeOpened)
{
  TillDirectory dir;
  // Only one directory level is created, so the database's directory cannot come into being.
  dir.SetSetting("databasePath", "missing/deeper/ladora.db");
  // The test keeps a share of this state: the window side is destroyed when the constructor
  // throws, yet the calls and messages must still be readable afterwards.
  auto state = std::make_shared<FakeWindowState>();
  StartupOptions options;
  options.programDirectory = dir.Path();
  try {
    TradeApp app(kAppSignature, std::make_unique<FakeWindowSide>(state), options);
    FAIL() << "start-up went on without a database";
  } catch (const SQLiteError& error) {
    EXPECT_STREQ(error.Text(), "SQLite error opening database.");
  }
  EXPECT_TRUE(state->Calls().empty());
  EXPECT_TRUE(state->log->Messages().empty());
}

// The rows are inserted as 3, 1, 2, so insertion order cannot pass for id order. Product 1 carries
// valid 0 and must be announced like the others.
TEST(StartupProducts, AnnouncesEveryProductInIdOrder)
{
  TillDirectory dir;
  { Stock schema(dir.DatabaseFile().c_str()); }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "INSERT INTO products VALUES (3,'Drei','333','',3.0,3,1,0);"
                      "INSERT INTO products VALUES (1,'Eins','111','',1.0,1,0,0);"
                      "INSERT INTO products VALUES (2,'Zwei','222','',2.0,2,1,0);"));
  RunningTill till(dir.Path());

  // One ADD_PRODUCT names them all, in id order, each with its serial.
  std::vector<BMessage> sent = till.SentMessages();
  // An ASSERT, since sent[0] below would be out of range if nothing had been sent.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, ADD_PRODUCT);
  const auto& products = till.App().ProductsList();
  ASSERT_EQ(products.CountItems(), 3);
  ASSERT_EQ(CountRecords(sent[0], "product"), 3);
  for (int32 i = 0; i < 3; ++i) {
    uint64 serial = 0;
    EXPECT_EQ(FindRecord(sent[0], "product", i, &serial), products.ItemAt(i));
    EXPECT_EQ(serial, static_cast<product_f*>(products.ItemAt(i))->serial);
    EXPECT_EQ(static_cast<product_f*>(products.ItemAt(i))->id, i + 1);
    BAutolock lock(till.App().Guard().Lock());
    EXPECT_TRUE(till.App().Guard().HoldsProduct(static_cast<product_f*>(products.ItemAt(i))));
  }
  // The withdrawn one is announced as well; the window sorts it out.
  EXPECT_FALSE(static_cast<product_f*>(products.ItemAt(0))->valid);
  EXPECT_EQ(till.Window().pointersRefused.load(), 0);
}

// Within the till a barcode names one product; should the store hold two, the first one loaded
// (the lower id) is the one that is found and sold.
TEST(StartupProducts, ADuplicateBarcodeFindsTheFirstProduct)
{
  TillDirectory dir;
  { Stock schema(dir.DatabaseFile().c_str()); }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "INSERT INTO products VALUES (5,'Erster','42','',1.0,1,1,0);"
                      "INSERT INTO products VALUES (6,'Zweiter','42','',2.0,1,1,0);"));
  RunningTill till(dir.Path());
  product_f* first = till.App().FindProduct(5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(till.App().FindProduct(BString("42")), first);
  // The barcode search hides the second product, but by its id it can still be reached.
  EXPECT_EQ(till.App().FindProduct(6)->name, "Zweiter");
  // The number sent with the barcode becomes the basket's id. The sale travels as a message, so
  // Sync has to come before the lookup.
  till.Post(SellMessage("42", 1134979500));
  till.Sync();
  basket_f* basket = till.App().FindBasket(1134979500);
  ASSERT_NE(basket, nullptr);
  EXPECT_EQ(basket->LineAt(0)->product, first);
  EXPECT_EQ(till.App().FindProduct(BString("43")), nullptr);
  EXPECT_EQ(till.App().FindProduct(7), nullptr);
}

// Regrouping of stored trades into baskets. Products: 'A' and 'B' exist, 'X' does not.
struct StoredTrade {
  char product;
  // Trades with the same date form one basket, and the date becomes that basket's id.
  int64 date;
  uint32 number;
  // A double, because a float cannot hold prices such as 999999.99 to the cent.
  double prize;
};

// Expected baskets are listed in the order in which the app must hold them, which is the order of
// their first trades, not that of their dates.
struct ExpectedBasket {
  int64 id;
  std::vector<int> trades;  // indexes into the case's trades, in line order
};

struct RegroupCase {
  const char* name;
  std::vector<StoredTrade> trades;
  std::vector<ExpectedBasket> baskets;
};

void PrintTo(const RegroupCase& c, std::ostream* out)
{
  *out << c.name;
}

class StartupRegrouping : public ::testing::TestWithParam<RegroupCase> {};

// Stores the case's trades, starts a till on them and compares basket by basket and line by line.
// The ids given out while storing are kept, so that a line can be traced to the exact trade it
// came from.
TEST_P(StartupRegrouping, BuildsBasketsFromTheStoredTrades)
{
  const RegroupCase& param = GetParam();
  TillDirectory dir;
  std::map<char, int32> ids;
  std::vector<int32> tradeIds;
  {
    Stock stock(dir.DatabaseFile().c_str());
    ids['A'] = ValueOf(stock.AddProduct(MakeProduct("Apfel", "4001", 2.5f, 10)), -1);
    ids['B'] = ValueOf(stock.AddProduct(MakeProduct("Brot", "4002", 1.25f, 5)), -1);
    // No product has this id in a new store with two products, so these trades refer to nothing.
    // The store accepts them all the same.
    ids['X'] = 999;
    for (const StoredTrade& t : param.trades) {
      trade_f trade;
      trade.productid = ids[t.product];
      trade.prize = Price(t.prize);
      trade.date = t.date;
      trade.number = t.number;
      tradeIds.push_back(ValueOf(stock.AddTrade(trade), -1));
    }
  }
  RunningTill till(dir.Path());
  TradeApp& app = till.App();
  // Sync comes before the lock: waiting with the lock held could hang if the work waited for needs
  // it too.
  till.Sync();
  BAutolock lock(app.Guard().Lock());

  // Every stored trade is held, those without a product too.
  EXPECT_EQ(app.TradesList().CountItems(), static_cast<int32>(param.trades.size()));
  const auto& baskets = app.BasketsList();
  ASSERT_EQ(baskets.CountItems(), static_cast<int32>(param.baskets.size()));
  for (size_t b = 0; b < param.baskets.size(); ++b) {
    SCOPED_TRACE("basket " + std::to_string(b));
    const ExpectedBasket& expected = param.baskets[b];
    auto* basket = static_cast<basket_f*>(baskets.ItemAt(static_cast<int32>(b)));
    EXPECT_EQ(basket->id, expected.id);
    EXPECT_TRUE(basket->saved);
    EXPECT_EQ(app.FindBasket(expected.id), basket);
    EXPECT_TRUE(app.Guard().HoldsBasket(basket));
    ASSERT_EQ(basket->trades.CountItems(), static_cast<int32>(expected.trades.size()));
    Money sum;
    for (size_t l = 0; l < expected.trades.size(); ++l) {
      const StoredTrade& stored = param.trades[expected.trades[l]];
      trade_info* line = basket->LineAt(static_cast<int32>(l));
      EXPECT_EQ(line->trade->id, tradeIds[expected.trades[l]]);
      // Compared by pointer: a line must share the product from the app's list, not hold a copy.
      EXPECT_EQ(line->product, app.FindProduct(ids[stored.product]));
      EXPECT_EQ(line->basket, basket);
      EXPECT_EQ(line->state, TRADE_STATE_NONE);
      // Right after loading, the remembered count equals the one in the database.
      EXPECT_EQ(line->savedNumber, stored.number);
      EXPECT_TRUE(app.Guard().HoldsLine(line));
      // The sum uses the price stored with the trade, not the product's present one. For one 'A'
      // at 2.50 and three at 2.00 that is 8.50, although the product costs 2.50.
      sum += Price(stored.prize) * stored.number;
    }
    EXPECT_EQ(basket->sum, sum);
  }
}

constexpr int64 T = 1134979500;
// This is 2^31; cut to a signed 32-bit number it would turn into -2147483648.
constexpr int64 kAfter2038 = 2147483648;
constexpr int64 kIn2100 = 4102444800;
// Cut to 32 bits this would become 60, one minute after the epoch, and the basket would get a
// wrong id.
constexpr int64 kAfter2106 = 4294967296 + 60;

// In OrderOfFirstTrade the basket of T + 60 comes first because trade 0 belongs to it, and trades
// 1 and 3 then share the basket of T. SumsToTheCent adds 98999999.01, 131072.01, 0.30 and 0.20 to
// 99131071.52.
INSTANTIATE_TEST_SUITE_P(
  Cases, StartupRegrouping,
  ::testing::Values(
    RegroupCase{"SameDateTwoProducts", {{'A', T, 2, 2.5f}, {'B', T, 1, 1.25f}}, {{T, {0, 1}}}},
    RegroupCase{"SameDateSameProductStaysTwoLines", {{'A', T, 1, 2.5f}, {'A', T, 3, 2.0f}}, {{T, {0, 1}}}},
    RegroupCase{"OneSecondApart", {{'A', T, 1, 2.5f}, {'A', T + 1, 1, 2.5f}}, {{T, {0}}, {T + 1, {1}}}},
    RegroupCase{"OrderOfFirstTrade",
                {{'B', T + 60, 1, 1.25f}, {'A', T, 1, 2.5f}, {'A', T + 60, 2, 2.5f}, {'B', T, 4, 1.0f}},
                {{T + 60, {0, 2}}, {T, {1, 3}}}},
    RegroupCase{"TradeWithoutProductSkipped", {{'X', T, 1, 9.0f}, {'A', T, 1, 2.5f}}, {{T, {1}}}},
    RegroupCase{"BasketOfOnlyMissingProductsVanishes", {{'X', T, 1, 9.0f}, {'A', T + 5, 1, 2.5f}},
                {{T + 5, {1}}}},
    RegroupCase{"CountZeroKept", {{'A', T, 0, 2.5f}}, {{T, {0}}}},
    // Times beyond 32 bits: just after the signed limit (19 January 2038), after the unsigned
    // one (2106), and the sum of prices a float cannot hold.
    RegroupCase{"TimesAfter2038",
                {{'A', kAfter2038, 1, 2.5f}, {'B', kIn2100, 2, 1.25f}, {'A', kAfter2106, 1, 2.5f}, {'B', kAfter2038, 1, 1.25f}},
                {{kAfter2038, {0, 3}}, {kIn2100, {1}}, {kAfter2106, {2}}}},
    RegroupCase{"SumsToTheCent",
                {{'A', T, 99, 999999.99}, {'B', T, 1, 131072.01}, {'A', T, 3, 0.1}, {'B', T, 1, 0.2}},
                {{T, {0, 1, 2, 3}}}}),
  [](const auto& info) { return std::string(info.param.name); });

// Ten thousand stored lines of one cent: a float total drifts off the cent long before that,
// the basket's is exactly 100.00; and a basket of 99 at the highest price beside it.
TEST(StartupRegroupingSums, ManySmallAndFewLargeLinesAddUpToTheCent)
{
  TillDirectory dir;
  {
    Stock stock(dir.DatabaseFile().c_str());
    ASSERT_GT(ValueOf(stock.AddProduct(MakeProduct("Cent", "4001", 0.01, 10))), 0);
    ASSERT_GT(ValueOf(stock.AddProduct(MakeProduct("Teuer", "4002", 99999999.99, 10))), 0);
  }
  // The recursion yields 0 to 9999, which makes 10,000 rows. The product ids 1 and 2 are written
  // out here and rely on the order of the two AddProduct calls above.
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                      "INSERT INTO trades (productid, prize, date, number) SELECT 1, '0.01', 1700000000, 1 FROM n;"
                      "INSERT INTO trades (productid, prize, date, number) VALUES (2, '99999999.99', 1700000001, 99);"
                      "INSERT INTO trades (productid, prize, date, number) VALUES (1, '0.01', 1700000001, 1);"));
  StartupOptions options;
  options.programDirectory = dir.Path();
  options.recentTrades = 0;  // all of it: the first basket is more than the default's lines
  RunningTill till(options);
  till.Sync();
  BAutolock lock(till.App().Guard().Lock());
  basket_f* cents = till.App().FindBasket(1700000000);
  ASSERT_NE(cents, nullptr);
  EXPECT_EQ(cents->trades.CountItems(), 10000);
  EXPECT_EQ(cents->sum.Text(), "100.00");
  basket_f* large = till.App().FindBasket(1700000001);
  ASSERT_NE(large, nullptr);
  // 99 times 99999999.99 is 9899999999.01, and the one-cent line makes it .02. In cents the total
  // is far beyond 32 bits.
  EXPECT_EQ(large->sum.Text(), "9899999999.02");
}

// A stored trade gives a basket but no message of its own. The window reaches baskets through the
// list it was handed, so the product announcement remains the sole message.
TEST(StartupRegroupingOrder, SendsNoBasketMessages)
{
  TillDirectory dir;
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = ValueOf(stock.AddProduct(MakeProduct("Apfel", "4001", 2.5f, 10)), -1);
    trade_f trade;
    trade.productid = a;
    trade.prize = Price(2.5);
    trade.date = T;
    trade.number = 1;
    ASSERT_GT(ValueOf(stock.AddTrade(trade)), 0);
  }
  RunningTill till(dir.Path());
  std::vector<BMessage> sent = till.SentMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, ADD_PRODUCT);
}

}  // namespace
