// The sales book's start-up read, its look-ups, and the owning of baskets, lines and trades.

#include "app/SalesBook.h"

#include "app/RecordGuard.h"
#include "app/Stock.h"
#include "kit/support/Assert.h"
#include "kit/support/Locker.h"

SalesBook::SalesBook(Stock& stock, RecordGuard& guard, Announcements& announcements, const ProductCatalogue& catalogue,
                     ShopMember& shop, int32 recentTrades)
  : fStock(stock),
    fGuard(guard),
    fAnnouncements(announcements),
    fCatalogue(catalogue),
    fShop(shop),
    fRecentTrades(recentTrades)
{
}

SalesBook::~SalesBook()
{
  BAutolock lock(fGuard.Lock());
  fTrades.DeleteAll();
  for (basket_f* basket : fBaskets) {
    for (trade_info* line : basket->trades)
      fGuard.ForgetLine(line);
    fGuard.ForgetBasket(basket);
  }
  fBaskets.DeleteAll();
}

// Only the end of the history is read: the baskets of the most recent stored lines. What comes
// before is read when the sales screen pages to it (History.cpp).
Result SalesBook::Load()
{
  const ResultOf<int64> lastDate = fStock.LastTradeDate();
  if (!lastDate)
    return lastDate;
  fLastStoredDate = lastDate.Value();
  int32 fromId = 0;
  if (fRecentTrades > 0) {
    const ResultOf<int32> from = fStock.TradeIdFromEnd(fRecentTrades);
    if (!from)
      return from;
    fromId = from.Value();
  }
  return HoldStoredBaskets(fromId, 0);
}

trade_info* SalesBook::FindTrade(int32 productid, const basket_f* basket) const
{
  for (trade_info* line : basket->trades)
    if (line->trade->productid == productid)
      return line;
  return nullptr;
}

basket_f* SalesBook::FindBasket(int64 id) const
{
  auto found = fById.find(id);
  return found == fById.end() ? nullptr : found->second;
}

basket_f* SalesBook::AdoptNewBasket(int64 tradeTime)
{
  kit::Precondition(fGuard.Lock().IsLocked(), "a basket is taken in with the records lock held");
  auto* basket = new basket_f(tradeTime);
  fBaskets.AddItem(basket);
  fById.emplace(tradeTime, basket);
  fGuard.TrackBasket(basket);
  return basket;
}

void SalesBook::DropLine(basket_f* basket, int32 index)
{
  kit::Precondition(fGuard.Lock().IsLocked(), "a line is dropped with the records lock held");
  trade_info* line = basket->LineAt(index);
  // A trade to drop is almost always a recent one, at the end of the list.
  fTrades.DeleteItem(fTrades.LastIndexOf(line->trade));
  fGuard.ForgetLine(line);
  basket->trades.DeleteItem(index);
}

void SalesBook::DropBasket(basket_f* basket)
{
  kit::Precondition(fGuard.Lock().IsLocked(), "a basket is dropped with the records lock held");
  auto indexed = fById.find(basket->id);
  if (indexed != fById.end() && indexed->second == basket)
    fById.erase(indexed);
  for (trade_info* line : basket->trades)
    fGuard.ForgetLine(line);
  fGuard.ForgetBasket(basket);
  fBaskets.DeleteItem(fBaskets.LastIndexOf(basket));
}
