// The sales book's start-up read, its look-ups, and the owning of baskets, lines and trades.

#include "app/SalesBook.h"

#include "app/RecordGuard.h"
#include "app/Stock.h"
#include "kit/support/Assert.h"
#include "kit/support/Locker.h"

namespace {

// A removal from a list of records almost always concerns recent ones, which sit at the end.
void RemoveFromBack(BList& list, const void* item)
{
  for (int32 i = list.CountItems() - 1; i >= 0; --i) {
    if (list.ItemAt(i) == item) {
      list.RemoveItem(i);
      return;
    }
  }
}

}  // namespace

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
  for (int32 i = 0; i < fTrades.CountItems(); ++i)
    delete static_cast<trade_f*>(fTrades.ItemAt(i));
  fTrades.MakeEmpty();
  for (int32 i = 0; i < fBaskets.CountItems(); ++i) {
    auto* basket = static_cast<basket_f*>(fBaskets.ItemAt(i));
    for (int32 j = 0; j < basket->trades.CountItems(); ++j)
      fGuard.ForgetLine(basket->LineAt(j));
    fGuard.ForgetBasket(basket);
    delete basket;
  }
  fBaskets.MakeEmpty();
}

// Only the end of the history is read: the baskets of the most recent stored lines. What comes
// before is read when the sales screen pages to it (History.cpp).
bool SalesBook::Load()
{
  int32 fromId = 0;
  return fStock.LastTradeDate(&fLastStoredDate) == 0 &&
         (fRecentTrades <= 0 || fStock.TradeIdFromEnd(fRecentTrades, &fromId) == 0) && HoldStoredBaskets(fromId, 0);
}

trade_info* SalesBook::FindTrade(int32 productid, const basket_f* basket) const
{
  for (int32 i = 0; i < basket->trades.CountItems(); ++i) {
    trade_info* line = basket->LineAt(i);
    if (line->trade->productid == productid)
      return line;
  }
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
  RemoveFromBack(fTrades, line->trade);
  fGuard.ForgetLine(line);
  basket->trades.RemoveItem(index);
  delete line->trade;
  delete line;
}

void SalesBook::DropBasket(basket_f* basket)
{
  kit::Precondition(fGuard.Lock().IsLocked(), "a basket is dropped with the records lock held");
  RemoveFromBack(fBaskets, basket);
  auto indexed = fById.find(basket->id);
  if (indexed != fById.end() && indexed->second == basket)
    fById.erase(indexed);
  for (int32 j = 0; j < basket->trades.CountItems(); ++j)
    fGuard.ForgetLine(basket->LineAt(j));
  fGuard.ForgetBasket(basket);
  delete basket;
}
