// Making products, baskets and lines by hand and handing them to a guard.

#include "tests/support/HeldRecords.h"

#include "kit/support/Locker.h"

// Builds records by hand and makes them known to the guard under its lock, as a reader in another
// thread expects to find them. Products and trades belong to unique_ptrs in vectors, so their
// addresses stay the same while the vectors grow. A line needs its basket and product made first.
product_f* HeldRecords::Product(const char* name, const char* barcode, double prize, int32 supplies, bool valid)
{
  auto product = std::make_unique<product_f>();
  product->id = int32(products.size()) + 1;
  product->name = name;
  product->barcode = barcode;
  product->prize = Money::FromDouble(prize);
  product->supplies = supplies;
  product->valid = valid;
  BAutolock lock(guard.Lock());
  guard.TrackProduct(product.get());
  products.push_back(std::move(product));
  return products.back().get();
}

basket_f* HeldRecords::Basket(int64 id, BasketSaved saved)
{
  auto* basket = new basket_f(id);
  basket->saved = saved == BasketSaved::kYes;
  BAutolock lock(guard.Lock());
  baskets.AddItem(basket);
  guard.TrackBasket(basket);
  return basket;
}

trade_info* HeldRecords::Line(basket_f* basket, product_f* product, uint32 number, uint8 state)
{
  auto trade = std::make_unique<trade_f>();
  trade->productid = product->id;
  trade->prize = product->prize;
  // A removed line counts 0 in its trade, while the line itself keeps the number.
  trade->number = state == TRADE_STATE_REMOVE ? 0 : number;
  trade->date = basket->id;
  auto* line = new trade_info{trade.get(), product, basket, state, number};
  BAutolock lock(guard.Lock());
  trades.push_back(std::move(trade));
  basket->trades.AddItem(line);
  // At a price of 2.50, number 3 adds 7.50; a removed line adds nothing.
  basket->sum += line->trade->prize * line->trade->number;
  guard.TrackLine(line);
  return line;
}

void HeldRecords::DropBasket(basket_f* basket)
{
  // One lock spans all steps, so no reader holding it sees the basket half dropped. The lines are
  // forgotten while the basket still lists them, and the basket leaves the list last.
  BAutolock lock(guard.Lock());
  for (int32 i = 0; trade_info* line = basket->LineAt(i); ++i)
    guard.ForgetLine(line);
  guard.ForgetBasket(basket);
  baskets.DeleteItem(baskets.IndexOf(basket));
}

// Takes no lock; of products with the same barcode the one made first is found.
product_f* HeldRecords::Find(const BString& barcode)
{
  for (auto& product : products)
    if (product->barcode == barcode)
      return product.get();
  return nullptr;
}
