// Tests of storing products: new and held barcodes, withdrawing, prices and the sale after a new one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"
#include "tests/support/Price.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/TillFixture.h"

namespace {

// Sends product and sale messages to a till with stocked products, then compares what it holds in
// memory, what the products table stores and which messages went out. The barcode decides whether
// a save changes a held product or makes a new one; the id and insertdate in the message count for
// neither. Sends are waited for, so each test can read the results straight afterwards. The clock
// stands still at kNow, which makes the insertdate of a new product predictable.
constexpr uint32 kNow = 1135000000;

class ProductMaintenanceTest : public StockedTillTest {
public:
  // The clock hook lives outside the fixture, so the destructor has to clear it, or later tests in
  // the same process would still read kNow.
  ProductMaintenanceTest() { kit::SetRealTimeClockForTesting([] { return kNow; }); }
  ~ProductMaintenanceTest() override { kit::SetRealTimeClockForTesting({}); }

  // Gives the columns in table order: id, name, barcode, comment, prize, supplies, valid,
  // insertdate. The result is empty unless exactly one row matches, so a duplicate row fails a
  // comparison just as a missing one does.
  std::vector<std::string> StoredRow(const std::string& barcode) const
  {
    auto rows = QueryRows(dir.DatabaseFile(), "SELECT * FROM products WHERE barcode='" + barcode + "'");
    return rows.size() == 1 ? rows[0] : std::vector<std::string>{};
  }
};

TEST_F(ProductMaintenanceTest, ANewBarcodeIsStoredAsANewProduct)
{
  product_f fresh = MakeProduct("Kaese", "5001", 4.2f, 7, true, "alt");
  fresh.id = 77;
  // A date the till must not keep: the product held afterwards carries kNow.
  fresh.insertdate = 5;
  int32 before = App().ProductsList().CountItems();
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, fresh));

  // The synchronous send returns once the product is stored and listed.
  ASSERT_EQ(App().ProductsList().CountItems(), before + 1);
  auto* held = static_cast<product_f*>(App().ProductsList().LastItem());
  EXPECT_EQ(held->name, "Kaese");
  EXPECT_EQ(held->insertdate, static_cast<int64>(kNow));
  EXPECT_GT(held->id, world.w);
  // The look-ups by barcode and by id must lead to the very object in the list, not to a copy.
  EXPECT_EQ(App().FindProduct(BString("5001")), held);
  EXPECT_EQ(App().FindProduct(held->id), held);
  // The prize reads "4.2" although 4.2f widened to double is about 4.1999998.
  EXPECT_EQ(StoredRow("5001"), (std::vector<std::string>{std::to_string(held->id), "Kaese", "5001", "alt", "4.2", "7",
                                                         "1", std::to_string(kNow)}));

  std::vector<BMessage> sent = NewMessages();
  ASSERT_EQ(CodesOf(sent), std::vector<uint32>{ADD_PRODUCT});
  EXPECT_EQ(sent[0].GetPointer("product"), held);
  // The guard is shared with the window thread, so it is asked under the records lock. It must
  // know the new product for the pointer just sent to be resolved.
  BAutolock lock(App().Guard().Lock());
  EXPECT_TRUE(App().Guard().HoldsProduct(held));
}

TEST_F(ProductMaintenanceTest, AHeldBarcodeUpdatesThatProductInPlace)
{
  // Kept across the save to show that the object is changed where it stands, so pointers to it
  // stay good.
  product_f* apple = Product(world.a);
  int64 insertdate = apple->insertdate;
  product_f edited = MakeProduct("Apfel gruen", "4001", 2.8f, 40, true, "sauer");
  // Neither this id nor the insertdate of 1 may reach the held product; barcode 4001 alone selects
  // it.
  edited.id = 999;
  edited.insertdate = 1;
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, edited));

  EXPECT_EQ(App().FindProduct(BString("4001")), apple);
  EXPECT_EQ(apple->id, world.a);
  EXPECT_EQ(apple->insertdate, insertdate);
  EXPECT_EQ(apple->name, "Apfel gruen");
  EXPECT_EQ(apple->comment, "sauer");
  EXPECT_EQ(apple->prize, Price(2.8));
  EXPECT_EQ(apple->supplies, 40);
  EXPECT_EQ(StoredRow("4001"), (std::vector<std::string>{std::to_string(world.a), "Apfel gruen", "4001", "sauer",
                                                         "2.8", "40", "1", std::to_string(insertdate)}));
  // Still four rows: the save updated one and inserted none.
  EXPECT_EQ(StoredValue("SELECT count(*) FROM products"), "4");

  std::vector<BMessage> sent = NewMessages();
  ASSERT_EQ(CodesOf(sent), std::vector<uint32>{UPDATE_PRODUCT});
  EXPECT_EQ(sent[0].GetPointer("product"), apple);
}

TEST_F(ProductMaintenanceTest, AnArchiveWithAHeldIdButANewBarcodeIsANewProduct)
{
  product_f* apple = Product(world.a);
  product_f other = MakeProduct("Birne", "5002", 1.0f, 3);
  // Matching by id would overwrite the apple with the pear's data; the new barcode must win and
  // get an id of its own.
  other.id = world.a;
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, other));

  EXPECT_EQ(Product(world.a), apple);
  EXPECT_EQ(apple->name, "Apfel");
  EXPECT_EQ(apple->barcode, "4001");
  product_f* pear = App().FindProduct(BString("5002"));
  ASSERT_NE(pear, nullptr);
  EXPECT_NE(pear, apple);
  EXPECT_NE(pear->id, world.a);
  EXPECT_EQ(StoredValue("SELECT name FROM products WHERE id=" + std::to_string(world.a)), "Apfel");
  EXPECT_EQ(CodesOf(NewMessages()), std::vector<uint32>{ADD_PRODUCT});
}

TEST_F(ProductMaintenanceTest, WithdrawingKeepsTheProductAndAScanBringsItBack)
{
  product_f* bread = Product(world.b);
  till.SendAndWait(ProductMessage(UNVALID_PRODUCT, *bread));
  EXPECT_FALSE(bread->valid);
  // A withdrawn product stays in the barcode look-up, which is how the scan below finds it again.
  EXPECT_EQ(App().FindProduct(BString("4002")), bread);
  EXPECT_EQ(StoredValue("SELECT valid FROM products WHERE id=" + std::to_string(world.b)), "0");
  std::vector<BMessage> sent = NewMessages();
  ASSERT_EQ(CodesOf(sent), std::vector<uint32>{UPDATE_PRODUCT});
  EXPECT_EQ(sent[0].GetPointer("product"), bread);

  Do(SellMessage("4002", StockedWorld::kSingle + 5));
  EXPECT_TRUE(bread->valid);
  EXPECT_EQ(StoredValue("SELECT valid FROM products WHERE id=" + std::to_string(world.b)), "1");
  // The product's return to validity is announced before the trade that uses it.
  EXPECT_EQ(CodesOf(NewMessages()), (std::vector<uint32>{UPDATE_PRODUCT, ADD_TRADE}));
}

TEST_F(ProductMaintenanceTest, WithdrawingAnUnknownBarcodeStoresAWithdrawnProduct)
{
  till.SendAndWait(ProductMessage(UNVALID_PRODUCT, MakeProduct("Alt", "5003", 0.1f, 0)));
  product_f* old = App().FindProduct(BString("5003"));
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(old->valid);
  // Column 6 is valid. at() throws on the empty row StoredRow gives when nothing was stored, so
  // the test fails instead of reading past the end.
  EXPECT_EQ(StoredRow("5003").at(6), "0");
  EXPECT_EQ(CodesOf(NewMessages()), std::vector<uint32>{ADD_PRODUCT});
}

TEST_F(ProductMaintenanceTest, ChangingAPriceLeavesAnOpenBasketAlone)
{
  basket_f* basket = Basket(StockedWorld::kTriple);
  Do(SellMessage("4001", StockedWorld::kTriple));
  // Taken after the sale, so it includes the apple at its old price.
  Money sum = basket->sum;
  product_f edited = *Product(world.a);
  edited.prize = Price(9.99);
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, edited));
  EXPECT_EQ(basket->sum, sum);
  // The line's trade has its own prize, which stays at 2.5 while the product moves to 9.99.
  EXPECT_EQ(basket->LineAt(0)->trade->prize, Price(2.5));
  EXPECT_FALSE(basket->saved);
}

TEST_F(ProductMaintenanceTest, AQuoteInTheTextsIsStoredUnchanged)
{
  // An apostrophe ends an SQL text literal, so these texts would break a statement they were
  // pasted into unescaped.
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Bauer's Brot", "5004", 3.0f, 2, true, "'frisch'")));
  EXPECT_EQ(StoredValue("SELECT name FROM products WHERE barcode='5004'"), "Bauer's Brot");
  EXPECT_EQ(StoredValue("SELECT comment FROM products WHERE barcode='5004'"), "'frisch'");
}

// An editor in sale mode sends the product and then the sale; the sale finds the new product.
TEST_F(ProductMaintenanceTest, TheSaleAfterANewProductSellsIt)
{
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Neu", "5005", 1.5f, 9)));
  Do(SellMessage("5005", StockedWorld::kSingle + 9));
  basket_f* basket = Basket(StockedWorld::kSingle + 9);
  ASSERT_NE(basket, nullptr);
  EXPECT_EQ(basket->LineAt(0)->product, App().FindProduct(BString("5005")));
  EXPECT_EQ(basket->sum, Price(1.5));
  // The window hears of the product before the trade that refers to it.
  EXPECT_EQ(CodesOf(NewMessages()), (std::vector<uint32>{ADD_PRODUCT, ADD_TRADE}));
}

}  // namespace
