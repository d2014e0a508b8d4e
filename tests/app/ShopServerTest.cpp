// The shop's database as one till writes it: the schema on an empty database, and changes that
// are stored once however often they come.

#include "app/shop/ShopServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shop/PgConnection.h"
#include "app/shop/ShopSnapshot.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"

namespace {

ShopChange Product(int64 id, const std::string& barcode, int64 difference)
{
  ShopChange change;
  change.id = id;
  change.kind = ShopChange::Kind::kProduct;
  change.barcode = barcode;
  change.name = "Tee";
  change.prize = 1.5;
  change.insertdate = 1200000000;
  change.difference = difference;
  return change;
}

ShopChange Line(int64 id, int64 tradeId, int64 number, int64 difference)
{
  ShopChange change;
  change.id = id;
  change.barcode = "5001";
  change.prize = 1.5;
  change.date = 1300000000;
  change.tradeId = tradeId;
  change.number = number;
  change.difference = difference;
  return change;
}

class ShopServerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!server.Ok())
      GTEST_SKIP() << "no PostgreSQL server of our own: " << server.Why();
  }

  PostgresServer server;
};

TEST_F(ShopServerTest, AnEmptyDatabaseGetsTheTillsTablesAndWhatTheyNeed)
{
  PgConnection connection(server.ConnectionString());
  ShopServer shop(connection, "till-a");
  ASSERT_TRUE(shop.Prepare("Kasse 1")) << connection.Error();
  ASSERT_TRUE(ShopServer(connection, "till-a").Prepare("Kasse Eins")) << "a second start changes only the name";

  auto columns = [&](const std::string& table) {
    return server.Value("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM "
                        "information_schema.columns WHERE table_name = '" + table + "'");
  };
  EXPECT_EQ(columns("products"), "id,name,barcode,comment,prize,supplies,valid,insertdate,changed");
  EXPECT_EQ(columns("trades"), "id,productid,prize,date,number,till,tradeid");
  EXPECT_EQ(columns("stock_changes"), "id,till,barcode,difference,kind,received");
  EXPECT_EQ(server.Value("SELECT id || ' ' || name FROM tills"), "till-a Kasse Eins");
}

// A change comes again when the answer to its commit was lost, or the till stopped before it
// struck the change from its queue: it is stored once.
TEST_F(ShopServerTest, AChangeSentTwiceIsStoredOnce)
{
  PgConnection connection(server.ConnectionString());
  ShopServer shop(connection, "till-a");
  ASSERT_TRUE(shop.Prepare("Kasse 1"));

  const std::vector<ShopChange> first = {Product(1, "5001", 10), Line(2, 7, 2, -2), Line(3, 8, 1, -1)};
  ASSERT_TRUE(shop.Apply(first)) << connection.Error();
  // Again, and then on: the count of trade 7 changed to 3, trade 8 removed.
  std::vector<ShopChange> again = first;
  again.push_back(Line(4, 7, 3, -1));
  again.push_back(Line(5, 8, 0, 1));
  ASSERT_TRUE(shop.Apply(again)) << connection.Error();
  ASSERT_TRUE(shop.Apply(again)) << connection.Error();

  EXPECT_EQ(server.Value("SELECT supplies FROM products WHERE barcode = '5001'"), "7");
  EXPECT_EQ(server.Query("SELECT tradeid, number, till FROM trades ORDER BY tradeid"),
            (std::vector<std::vector<std::string>>{{"7", "3", "till-a"}}));
  EXPECT_EQ(server.Value("SELECT count(*) FROM stock_changes"), "5");
}

// Two tills number their sales each on their own; the same numbers are different sales.
TEST_F(ShopServerTest, TheSameTradeIdOnTwoTillsIsTwoSales)
{
  PgConnection connection(server.ConnectionString());
  ShopServer a(connection, "till-a");
  ShopServer b(connection, "till-b");
  ASSERT_TRUE(a.Prepare("Kasse 1") && b.Prepare("Kasse 2"));
  ASSERT_TRUE(a.Apply({Product(1, "5001", 10), Line(2, 1, 1, -1)}));
  ASSERT_TRUE(b.Apply({Line(1, 1, 2, -2)}));
  EXPECT_EQ(server.Value("SELECT count(*) || ' ' || sum(number) FROM trades"), "2 3");
  EXPECT_EQ(server.Value("SELECT supplies FROM products WHERE barcode = '5001'"), "7");
}

// Products are never deleted in a shop, only withdrawn (valid 0, which every till adopts): a
// product some till sold cannot even be deleted by hand on the server, so no sale there loses
// the product it names.
TEST_F(ShopServerTest, ASoldProductCannotBeDeletedOnTheServer)
{
  PgConnection connection(server.ConnectionString());
  ShopServer shop(connection, "till-a");
  ASSERT_TRUE(shop.Prepare("Kasse 1"));
  ShopChange withdrawn = Product(3, "5001", 0);
  withdrawn.valid = false;
  ASSERT_TRUE(shop.Apply({Product(1, "5001", 10), Line(2, 7, 2, -2), withdrawn})) << connection.Error();

  const PgResult deleted = connection.Exec("DELETE FROM products WHERE barcode = '5001'");
  EXPECT_FALSE(deleted.Ok());
  EXPECT_NE(connection.Error().find("foreign key"), std::string::npos) << connection.Error();
  EXPECT_EQ(server.Query("SELECT p.barcode, p.valid, p.supplies, t.number FROM trades t JOIN products p ON "
                         "p.id = t.productid"),
            (std::vector<std::vector<std::string>>{{"5001", "0", "8", "2"}}));
}

// The first till to reach the server brings its range; a later one adds only what is missing,
// and the server's data win.
TEST_F(ShopServerTest, JoiningAddsOnlyWhatTheServerLacks)
{
  PgConnection connection(server.ConnectionString());
  ShopServer a(connection, "till-a");
  ShopServer b(connection, "till-b");
  ASSERT_TRUE(a.Prepare("Kasse 1") && b.Prepare("Kasse 2"));
  ASSERT_TRUE(a.Join({{"Apfel", "4001", "", 2.5, 10, true, 0, 0}}));
  ASSERT_TRUE(b.Join({{"Apfel alt", "4001", "", 9.0, 99, true, 0, 0}, {"Brot", "4002", "", 1.25, 5, true, 0, 0}}));
  EXPECT_EQ(server.Query("SELECT name, prize, supplies FROM products ORDER BY barcode"),
            (std::vector<std::vector<std::string>>{{"Apfel", "2.5", "10"}, {"Brot", "1.25", "5"}}));

  std::vector<ServerProduct> changed;
  ASSERT_TRUE(a.ChangedSince(0, 1000, &changed));
  ASSERT_EQ(changed.size(), 2u);
  std::vector<ServerProduct> later;
  ASSERT_TRUE(a.ChangedSince(changed[0].changed, 1000, &later));
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].barcode, changed[1].barcode);
}

}  // namespace

namespace {

// The export reads the whole shop from a file laid out like a till's, each line with its till.
TEST_F(ShopServerTest, TheWholeShopIsWrittenAsATillsFileWithTheTillOfEachLine)
{
  PgConnection connection(server.ConnectionString());
  ShopServer a(connection, "till-a");
  ShopServer b(connection, "till-b");
  ASSERT_TRUE(a.Prepare("Kasse 1") && b.Prepare("Kasse 2"));
  ASSERT_TRUE(a.Apply({Product(1, "5001", 10), Line(2, 1, 1, -1)}));
  ASSERT_TRUE(b.Apply({Line(1, 1, 2, -2)}));

  TempDir dir;
  const std::string file = dir.File("shop.db");
  ASSERT_TRUE(Succeeded(WriteShopSnapshot(connection, file)));
  EXPECT_EQ(QueryRows(file, "SELECT name, barcode, prize, supplies, valid FROM products"),
            (std::vector<std::vector<std::string>>{{"Tee", "5001", "1.5", "7", "1"}}));
  EXPECT_EQ(QueryRows(file, "SELECT p.barcode, t.prize, t.date, t.number, t.till FROM trades t JOIN products p ON "
                            "p.id = t.productid ORDER BY t.id"),
            (std::vector<std::vector<std::string>>{{"5001", "1.5", "1300000000", "1", "Kasse 1"},
                                                   {"5001", "1.5", "1300000000", "2", "Kasse 2"}}));
  EXPECT_EQ(QueryValue(file, "SELECT typeof(t.date) || typeof(t.prize) || typeof(p.supplies) FROM trades t JOIN products p"),
            "integerrealinteger");

  // A server gone: no file is claimed.
  ASSERT_TRUE(server.StopImmediately());
  const Result written = WriteShopSnapshot(connection, dir.File("gone.db"));
  EXPECT_FALSE(written.IsOk());
  EXPECT_FALSE(written.Reason().empty());
}

}  // namespace
