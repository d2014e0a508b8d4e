// Writing the stocked world's products and baskets into a database file.

#include "tests/support/StockedWorld.h"

#include "app/Stock.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TillHarness.h"

namespace {

// Writes the products first, because each trade line refers to a product by the id that AddProduct
// gave back, and then the basket lines. Every insert goes through Required, so a failed one throws
// with its reason instead of leaving an id at 0.
int32 StoreTrade(Stock& stock, int32 productId, double prize, int64 date, uint32 number)
{
  return Required(stock.AddTrade(MakeTrade(productId, prize, date, number)));
}

}  // namespace

StockedWorld::StockedWorld(const std::string& databaseFile)
{
  Stock stock(databaseFile.c_str());
  a = Required(stock.AddProduct(MakeProduct("Apfel", "4001", 2.5f, 10, true, "rot")));
  b = Required(stock.AddProduct(MakeProduct("Brot", "4002", 1.25f, 5)));
  c = Required(stock.AddProduct(MakeProduct("Chips", "4003", 0.5f, 20)));
  w = Required(stock.AddProduct(MakeProduct("Wein", "4009", 3.0f, 1, false)));
  singleTrade = StoreTrade(stock, a, 2.5f, kSingle, 2);
  // These three lines share one date, which is what makes them a single basket.
  StoreTrade(stock, a, 2.5f, kTriple, 1);
  StoreTrade(stock, b, 1.25f, kTriple, 2);
  StoreTrade(stock, c, 0.5f, kTriple, 3);
}
