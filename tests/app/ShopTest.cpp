// Several tills against one real PostgreSQL server: one range, one stock, selling through an
// outage.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "app/report/EveningReport.h"
#include "app/shop/ShopLink.h"
#include "kit/support/Locker.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// One till of the shop: its own directory and file, the shop server set.
class ShopTill {
public:
  enum class Range { kStocked, kEmpty };

  ShopTill(const PostgresServer& server, const std::string& name, Range range)
    : ShopTill(server.ConnectionString(), name, range)
  {
  }
  ShopTill(const std::string& shopServer, const std::string& name, Range range)
  {
    dir.SetSetting("shopServer", shopServer);
    dir.SetSetting("tillName", name);
    if (range == Range::kStocked)
      StockedWorld world(dir.DatabaseFile());
    till = std::make_unique<RunningTill>(dir.Path(), std::chrono::seconds(110));
  }

  // The stock the till holds for a barcode, -1000 when it holds no such product.
  int32 Shown(const std::string& barcode)
  {
    BAutolock lock(till->App().Guard().Lock());
    product_f* product = till->App().FindProduct(BString(barcode.c_str()));
    return product ? product->supplies : -1000;
  }

  // Sells count pieces of a product as one basket and saves it; true once it is confirmed.
  bool Sell(const std::string& barcode, int32 tradeTime, int count = 1)
  {
    for (int i = 0; i < count; ++i)
      till->Post(SellMessage(barcode, tradeTime));
    till->Sync();
    basket_f* basket = nullptr;
    {
      BAutolock lock(till->App().Guard().Lock());
      basket = till->App().FindBasket(tradeTime);
    }
    if (basket == nullptr)
      return false;
    till->Post(SaveTradeMessage(basket));
    till->Sync();
    BAutolock lock(till->App().Guard().Lock());
    return till->App().FindBasket(tradeTime) == nullptr || till->App().FindBasket(tradeTime)->saved;
  }

  std::string Queued() const { return QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM shop_outbox"); }
  std::string Id() const { return QueryValue(dir.DatabaseFile(), "SELECT id FROM shop_till"); }

  // The notice the window was last told, or "(none)" before the first.
  std::string Notice()
  {
    std::string notice = "(none)";
    for (const BMessage& message : till->SentMessages()) {
      if (message.what == SHOP_STATUS)
        notice = message.GetString("notice", "?");
    }
    return notice;
  }

  TillDirectory dir;
  std::unique_ptr<RunningTill> till;
};

class ShopTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!server.Ok())
      GTEST_SKIP() << "no PostgreSQL server of our own: " << server.Why();
  }

  std::string ServerStock(const std::string& barcode) const
  {
    return server.Value("SELECT supplies FROM products WHERE barcode = '" + barcode + "'");
  }

  // Both tills have sent everything and show the server's stock for barcode, which is expected.
  void ExpectSettled(ShopTill& a, ShopTill& b, const std::string& barcode, int32 expected)
  {
    const std::string text = std::to_string(expected);
    EXPECT_TRUE(WaitUntil([&] { return a.Queued() == "0" && b.Queued() == "0"; }, kPatience));
    EXPECT_TRUE(WaitUntil([&] { return ServerStock(barcode) == text; }, kPatience))
      << "server: " << ServerStock(barcode);
    EXPECT_TRUE(WaitUntil([&] { return a.Shown(barcode) == expected && b.Shown(barcode) == expected; }, kPatience))
      << a.Shown(barcode) << " / " << b.Shown(barcode);
  }

  PostgresServer server;
};

// The first till brings its range; the second, empty, takes it.
TEST_F(ShopTest, ALaterTillTakesTheRangeTheFirstBrought)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ASSERT_TRUE(WaitUntil([&] { return ServerStock("4001") == "10"; }, kPatience));
  ShopTill b(server, "Kasse 2", ShopTill::Range::kEmpty);
  EXPECT_TRUE(WaitUntil([&] { return b.Shown("4001") == 10 && b.Shown("4003") == 20; }, kPatience));
  EXPECT_EQ(server.Value("SELECT count(*) FROM products"), "4");
  EXPECT_EQ(QueryValue(b.dir.DatabaseFile(), "SELECT name || ' ' || supplies FROM products WHERE barcode = '4002'"),
            "Brot 5");
  EXPECT_EQ(server.Value("SELECT string_agg(name, ',' ORDER BY name) FROM tills"), "Kasse 1,Kasse 2");
  EXPECT_EQ(a.Id().size(), 36u);
  EXPECT_NE(a.Id(), b.Id());
}

TEST_F(ShopTest, TheSameProductSoldOnBothAtOnceKeepsTheStockExact)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ASSERT_TRUE(WaitUntil([&] { return ServerStock("4003") == "20"; }, kPatience));
  ShopTill b(server, "Kasse 2", ShopTill::Range::kStocked);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4003") == 20; }, kPatience));

  // Both tills start their baskets in the same seconds: the server tells them apart by till.
  std::atomic<int> confirmed{0};
  auto sell = [&](ShopTill& till, int baskets, int pieces) {
    for (int i = 0; i < baskets; ++i)
      confirmed += till.Sell("4003", 1300000000 + i, pieces) ? 1 : 0;
  };
  std::thread first([&] { sell(a, 6, 1); });
  std::thread second([&] { sell(b, 4, 2); });
  first.join();
  second.join();
  ASSERT_EQ(confirmed.load(), 10);

  ExpectSettled(a, b, "4003", 20 - 6 - 8);
  EXPECT_EQ(server.Value("SELECT count(*) || ' ' || sum(number) FROM trades"), "10 14");
  EXPECT_EQ(server.Value("SELECT count(DISTINCT till) FROM trades WHERE date = 1300000000"), "2");
  EXPECT_EQ(server.Value("SELECT count(*) FROM trades WHERE productid IS NULL"), "0");
}

TEST_F(ShopTest, AProductMadeOnOneTillIsSoldOnTheOther)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ShopTill b(server, "Kasse 2", ShopTill::Range::kEmpty);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4001") == 10; }, kPatience));

  a.till->SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Tee", "5001", 1.5f, 8)));
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("5001") == 8; }, kPatience));
  ASSERT_TRUE(b.Sell("5001", 1300000100, 3));
  EXPECT_TRUE(b.till->Window().Editors().empty()) << "the product was known, no editor should open";
  ExpectSettled(a, b, "5001", 5);
  EXPECT_EQ(server.Value("SELECT t.name FROM trades r JOIN products p ON p.id = r.productid JOIN tills t ON t.id = "
                         "r.till"),
            "Kasse 2");
}

// The editor's stock is a count of what is on the shelf when the editor opened: what the other
// till sells meanwhile stays sold.
TEST_F(ShopTest, TheEditorsStockIsSentAsADifference)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ShopTill b(server, "Kasse 2", ShopTill::Range::kEmpty);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4002") == 5; }, kPatience));

  ASSERT_TRUE(b.Sell("4002", 1300000200, 2));
  BMessage edited = ProductMessage(SAVE_PRODUCT, MakeProduct("Brot", "4002", 1.25f, 12));
  edited.AddInt32("openedSupplies", 5);  // seven loaves came in
  a.till->SendAndWait(edited);
  ExpectSettled(a, b, "4002", 5 - 2 + 7);
}

// The editor's "Produkt Entfernen" withdraws a product, it never deletes one: the withdrawal
// reaches the server and the other till, whose sales of it keep their lines, and a scan on the
// other till puts it back on sale on both.
TEST_F(ShopTest, AProductWithdrawnOnOneTillIsWithdrawnOnTheOtherAndScannedBack)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ShopTill b(server, "Kasse 2", ShopTill::Range::kEmpty);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4003") == 20; }, kPatience));
  ASSERT_TRUE(b.Sell("4003", 1300000300, 2));
  EXPECT_TRUE(WaitUntil([&] { return a.Shown("4003") == 18; }, kPatience)) << a.Shown("4003");

  auto onSale = [](ShopTill& till) {
    BAutolock lock(till.till->App().Guard().Lock());
    const product_f* product = till.till->App().FindProduct(BString("4003"));
    return product == nullptr ? -1 : product->valid ? 1 : 0;
  };
  BMessage withdraw = ProductMessage(UNVALID_PRODUCT, MakeProduct("Chips", "4003", 0.50, 18));
  withdraw.AddInt32("openedSupplies", 18);
  ASSERT_EQ(a.till->Request(withdraw).what, PRODUCT_SAVED);
  EXPECT_TRUE(WaitUntil([&] { return onSale(b) == 0; }, kPatience)) << onSale(b);
  EXPECT_EQ(server.Value("SELECT valid || ' ' || supplies FROM products WHERE barcode = '4003'"), "0 18");
  EXPECT_EQ(QueryValue(b.dir.DatabaseFile(), "SELECT valid FROM products WHERE barcode = '4003'"), "0");
  EXPECT_EQ(QueryValue(a.dir.DatabaseFile(), "SELECT sum(number) FROM trades WHERE productid = (SELECT id FROM "
                                             "products WHERE barcode = '4003')"),
            "3");  // the stored basket's three stay
  EXPECT_EQ(server.Value("SELECT sum(t.number) FROM trades t JOIN products p ON p.id = t.productid WHERE "
                         "p.barcode = '4003'"),
            "2");

  ASSERT_TRUE(b.Sell("4003", 1300000400));
  EXPECT_TRUE(WaitUntil([&] { return onSale(a) == 1 && a.Shown("4003") == 17; }, kPatience))
    << onSale(a) << " " << a.Shown("4003");
  ExpectSettled(a, b, "4003", 17);
}

// Two tills that make a product with the same barcode while the server is away end with one
// product, whose stock is what both brought in.
TEST_F(ShopTest, TheSameBarcodeMadeOnTwoTillsApartIsOneProduct)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ShopTill b(server, "Kasse 2", ShopTill::Range::kEmpty);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4001") == 10; }, kPatience));
  ASSERT_TRUE(server.StopImmediately());
  a.till->SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Tee", "5001", 1.5f, 8)));
  b.till->SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Tee gruen", "5001", 1.75f, 5)));
  ASSERT_TRUE(server.Start());
  ExpectSettled(a, b, "5001", 13);
  EXPECT_EQ(server.Value("SELECT count(*) FROM products WHERE barcode = '5001'"), "1");
  EXPECT_EQ(QueryValue(a.dir.DatabaseFile(), "SELECT count(*) FROM products WHERE barcode = '5001'"), "1");
}

// A till that sold before it ever reached the server brings its range with the stock as it
// was before those sales, which follow as changes: they count once.
TEST_F(ShopTest, SalesBeforeTheFirstContactCountOnce)
{
  ASSERT_TRUE(server.StopImmediately());
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(a.Sell("4003", 1300005000 + i));
  EXPECT_TRUE(WaitUntil([&] { return a.Notice() == "Keine Verbindung zum Laden-Server – 3 Verkäufe warten"; },
                        kPatience))
    << a.Notice();
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(WaitUntil([&] { return a.Queued() == "0" && ServerStock("4003") == "17"; }, kPatience))
    << ServerStock("4003");
  EXPECT_EQ(ServerStock("4001"), "10");
  EXPECT_TRUE(WaitUntil([&] { return a.Notice() == "" && a.Shown("4003") == 17; }, kPatience));
}

// The server is stopped as if killed while both tills sell, and started again: every confirmed
// sale reaches it once, and meanwhile the till says how many wait.
TEST_F(ShopTest, SellingGoesOnThroughAnOutage)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ShopTill b(server, "Kasse 2", ShopTill::Range::kStocked);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4003") == 20; }, kPatience));
  EXPECT_EQ(a.Notice(), "(none)") << "a till in touch with its server says nothing";

  std::atomic<int> sold{0};
  std::atomic<int> confirmed{0};
  std::atomic<bool> stopped{false};
  auto sell = [&](ShopTill& till, int first) {
    for (int i = 0; i < 8; ++i) {
      confirmed += till.Sell("4003", first + i) ? 1 : 0;
      ++sold;
      // Half-way, the sales wait for the server to be gone.
      if (i == 3)
        WaitUntil([&] { return stopped.load(); }, kPatience);
    }
  };
  std::thread first([&] { sell(a, 1300001000); });
  std::thread second([&] { sell(b, 1300002000); });
  ASSERT_TRUE(WaitUntil([&] { return sold >= 6; }, kPatience));
  const bool stop = server.StopImmediately();
  stopped = true;
  first.join();
  second.join();
  ASSERT_TRUE(stop);
  ASSERT_EQ(confirmed.load(), 16);

  // Noticed, counted, shown: the sales of the outage wait.
  EXPECT_TRUE(WaitUntil([&] { return a.Notice().rfind("Keine Verbindung zum Laden-Server – ", 0) == 0; }, kPatience))
    << a.Notice();
  EXPECT_NE(a.Queued(), "0");

  ASSERT_TRUE(server.Start());
  ExpectSettled(a, b, "4003", 20 - 16);
  EXPECT_TRUE(WaitUntil([&] { return a.Notice() == "" && b.Notice() == ""; }, kPatience)) << a.Notice();
  EXPECT_EQ(server.Value("SELECT count(*) || ' ' || sum(number) FROM trades"), "16 16");
  EXPECT_EQ(server.Value("SELECT count(*) FROM stock_changes WHERE kind = 'line'"), "16");
}

// The answer to the server's COMMIT is lost, so the till does not know that its sale is
// stored: it sends the sale again on its next connection, and the server stores it once.
TEST_F(ShopTest, ASaleWhoseCommitAnswerWasLostIsStoredOnce)
{
  CuttingProxy proxy(server.SocketPath());
  ASSERT_TRUE(proxy.Ok());
  ShopTill a(proxy.ConnectionString(), "Kasse 1", ShopTill::Range::kStocked);
  ASSERT_TRUE(WaitUntil([&] { return ServerStock("4003") == "20" && a.Queued() == "0"; }, kPatience));

  for (int i = 0; i < 5; ++i) {
    if (i % 2 == 0)
      proxy.CutAfterNext("COMMIT");
    ASSERT_TRUE(a.Sell("4003", 1300003000 + i, 2));
    ASSERT_TRUE(WaitUntil([&] { return a.Queued() == "0"; }, kPatience)) << "sale " << i;
  }
  EXPECT_EQ(proxy.Cuts(), 3);
  EXPECT_EQ(ServerStock("4003"), "10");
  EXPECT_EQ(server.Value("SELECT count(*) || ' ' || sum(number) FROM trades"), "5 10");
  EXPECT_TRUE(WaitUntil([&] { return a.Shown("4003") == 10; }, kPatience));
}

// The lines of the detailed sales export that sell this product.
std::string FileText(const std::string& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ExportedLines(const std::string& directory, const std::string& product)
{
  std::vector<std::string> lines;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("Verkaeufe_Detailiert_", 0) != 0)
      continue;
    std::istringstream in(ReadWholeFile(entry.path().string()));
    for (std::string line; std::getline(in, line);) {
      if (line.find("\t" + product + "\t") != std::string::npos)
        lines.push_back(line.substr(line.find('\t') + 1));
    }
  }
  return lines;
}

// With the server there, the export is of the whole shop and each line names its till; without
// it, the first quit says so and the next exports the till's own sales, named as well.
TEST_F(ShopTest, TheExportIsOfTheWholeShopWhileTheServerIsThere)
{
  ShopTill a(server, "Kasse 1", ShopTill::Range::kStocked);
  ShopTill b(server, "Kasse 2", ShopTill::Range::kEmpty);
  ASSERT_TRUE(WaitUntil([&] { return b.Shown("4003") == 20; }, kPatience));
  // The same trade time on both tills: two baskets.
  ASSERT_TRUE(a.Sell("4003", 1300004000, 2));
  ASSERT_TRUE(b.Sell("4003", 1300004000, 1));
  ASSERT_TRUE(WaitUntil([&] { return a.Queued() == "0" && b.Queued() == "0"; }, kPatience));

  a.till->Post(BMessage(QUIT));
  ASSERT_TRUE(a.till->WaitForEnd(kPatience));
  EXPECT_EQ(ExportedLines(a.dir.Path(), "Chips"),
            (std::vector<std::string>{"Chips\t4003\t0.50\t2\tKasse 1", "Chips\t4003\t0.50\t1\tKasse 2"}));
  // The evening's page too covers the whole shop, with a row for each till.
  const std::string wholePage = FileText(a.dir.Path() + "/" + kEveningReportName);
  EXPECT_NE(wholePage.find("<h2>Kassen</h2>"), std::string::npos);
  EXPECT_NE(wholePage.find("<td class=\"name\">Kasse 2</td>"), std::string::npos);
  EXPECT_EQ(wholePage.find(kOnlyThisTillNote), std::string::npos);

  ASSERT_TRUE(server.StopImmediately());
  b.till->Post(BMessage(QUIT));
  b.till->Sync();
  EXPECT_FALSE(b.till->Ended());
  bool told = false;
  for (const BMessage& message : b.till->SentMessages())
    told = told || (message.what == EXPORT_FAILED && std::string(message.GetString("error", "")) == kShopNotReachedForExport);
  EXPECT_TRUE(told) << "the first quit says that only this till's sales would be exported";
  b.till->Post(BMessage(QUIT));
  ASSERT_TRUE(b.till->WaitForEnd(kPatience));
  EXPECT_EQ(ExportedLines(b.dir.Path(), "Chips"), (std::vector<std::string>{"Chips\t4003\t0.50\t1\tKasse 2"}));
  const std::string ownPage = FileText(b.dir.Path() + "/" + kEveningReportName);
  EXPECT_NE(ownPage.find(kOnlyThisTillNote), std::string::npos) << "the page says it holds this till's sales only";
  EXPECT_EQ(ownPage.find("<h2>Kassen</h2>"), std::string::npos);
}

TEST(ShopNoticeTest, SaysWhatWaits)
{
  struct Case {
    ShopStatus status;
    std::string notice;
  } cases[] = {
    {{true, 0}, ""},
    {{false, 0}, "Keine Verbindung zum Laden-Server"},
    {{false, 1}, "Keine Verbindung zum Laden-Server – 1 Verkauf wartet"},
    {{false, 3}, "Keine Verbindung zum Laden-Server – 3 Verkäufe warten"},
    {{true, 2}, "Verkäufe werden an den Laden-Server gesendet – 2 Verkäufe warten"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShopNotice(c.status), c.notice) << c.status.connected << " " << c.status.waiting;
}

}  // namespace
