// Selling and baskets: the handlers behind a scan, a typed count, a removed line and a basket
// save.

#include <unistd.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "app/Announcements.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/SalesBook.h"
#include "app/ShopMember.h"
#include "app/Stock.h"
#include "kit/support/Debug.h"
#include "kit/support/Locker.h"

namespace {

// A trade that has never reached the database carries this id; a save inserts it.
constexpr int32 kNotStored = -1;

}  // namespace

// One more of the product into the basket of this trade time: a new line, a removed line back
// at one, or one more on the line.
void SalesBook::Sell(product_f* product, int64 tradetime)
{
  basket_f* basket = FindBasket(tradetime);
  if (basket == nullptr) {
    tradetime = NewBasketTime(tradetime);
    basket = FindBasket(tradetime);
  }
  BAutolock lock(fGuard.Lock());
  if (basket == nullptr)
    basket = AdoptNewBasket(tradetime);

  trade_info* line = FindTrade(product->id, basket);
  if (line == nullptr) {
    auto* trade = new trade_f;
    trade->id = kNotStored;
    trade->productid = product->id;
    trade->prize = product->prize;
    trade->date = tradetime;
    trade->number = 1;
    fTrades.AddItem(trade);

    line = new trade_info;
    line->trade = trade;
    line->product = product;
    line->basket = basket;
    line->state = TRADE_STATE_ADD;
    line->savedNumber = 0;
    basket->trades.AddItem(line);
    fGuard.TrackLine(line);

    basket->sum += trade->prize;
    basket->saved = false;
    fAnnouncements.Announce(ADD_TRADE, RecordRef(line));
  } else if (line->state == TRADE_STATE_REMOVE) {
    line->state = TRADE_STATE_UPDATE;
    line->trade->number = 1;
    basket->sum += line->trade->prize;
    basket->saved = false;
    fAnnouncements.Announce(ADD_TRADE, RecordRef(line));
  } else {
    line->trade->number += 1;
    if (line->state != TRADE_STATE_ADD)
      line->state = TRADE_STATE_UPDATE;
    basket->sum += line->trade->prize;
    basket->saved = false;
    fAnnouncements.Announce(UPDATE_TRADE, RecordRef(line));
  }
}

void SalesBook::UpdateTrade(trade_info* line, int32 number)
{
  BAutolock lock(fGuard.Lock());
  trade_f* trade = line->trade;
  basket_f* basket = line->basket;
  basket->sum -= trade->prize * trade->number;
  basket->sum += trade->prize * number;
  trade->number = static_cast<uint32>(number);
  if (line->state != TRADE_STATE_ADD)
    line->state = TRADE_STATE_UPDATE;
  basket->saved = false;
  fAnnouncements.Announce(UPDATE_TRADE, RecordRef(line));
}

void SalesBook::RemoveTrade(trade_info* line)
{
  BAutolock lock(fGuard.Lock());
  trade_f* trade = line->trade;
  basket_f* basket = line->basket;
  line->state = TRADE_STATE_REMOVE;
  basket->sum -= trade->prize * trade->number;
  basket->saved = false;
  trade->number = 0;
  fAnnouncements.Announce(UPDATE_BASKET);
}

// The whole save is one transaction, and the records change only once it is committed: until
// then the statements are built from what the records will be (the new stock counts are kept
// aside), so a failure anywhere leaves every record exactly as it was and the save can simply be
// tried again. The store is called without the guard's lock: the records it reads change only in
// this thread, and a window thread should not wait for the disk.
Result SalesBook::SaveBasket(basket_f* basket)
{
  const int32 count = basket->trades.CountItems();
  std::vector<int32> newIds(static_cast<size_t>(count), kNotStored);
  std::unordered_map<product_f*, int32> newSupplies;
  auto lowerStock = [&](product_f* product, int32 by) {
    auto [entry, added] = newSupplies.try_emplace(product, product->supplies);
    entry->second -= by;
    product_f row = *product;
    row.supplies = entry->second;
    return fStock.UpdateProduct(static_cast<unsigned int>(product->id), row);
  };

  // A basket without changes writes nothing, so it needs no transaction either.
  bool changes = false;
  for (int32 i = 0; i < count && !changes; ++i)
    changes = basket->LineAt(i)->state != TRADE_STATE_NONE &&
              !(basket->LineAt(i)->state == TRADE_STATE_REMOVE && basket->LineAt(i)->trade->id == kNotStored);

  Result stored = fStock.CheckFile();
  if (stored && changes)
    stored = fStock.Begin();
  for (int32 i = 0; stored && i < count; ++i) {
    const trade_info* line = basket->LineAt(i);
    const trade_f* trade = line->trade;

    _debugPrintf("save : product id = %i \n", trade->productid);

    // A line that never reached the database (removed, or removed and scanned again, before its
    // first save) is inserted or simply dropped; savedNumber is 0 for it.
    const bool neverStored = trade->id == kNotStored;
    switch (line->state) {
      case TRADE_STATE_ADD:
      case TRADE_STATE_UPDATE:
        if (line->state == TRADE_STATE_ADD || neverStored) {
          const ResultOf<int> id = fStock.AddTrade(*trade);
          if (id)
            newIds[static_cast<size_t>(i)] = id.Value();
          stored = id;
        } else {
          stored = fStock.UpdateTrade(static_cast<unsigned int>(trade->id), *trade);
        }
        if (stored)
          stored = lowerStock(line->product, static_cast<int32>(trade->number) - static_cast<int32>(line->savedNumber));
        break;

      case TRADE_STATE_REMOVE:
        if (!neverStored) {
          stored = fStock.RemoveTrade(static_cast<unsigned int>(trade->id));
          if (stored)
            stored = lowerStock(line->product, -static_cast<int32>(line->savedNumber));
        }
        break;

      default:
        break;
    }
  }
  if (stored && changes)
    stored = fShop.QueueBasket(basket, newIds);
  if (stored && changes)
    stored = fStock.Commit();  // a COMMIT that fails rolls back
  if (!stored) {
    if (fStock.InTransaction())
      fStock.Rollback();  // the reason stays the failure's, not the ROLLBACK's
    return stored;
  }

  fShop.Wake();
  BAutolock lock(fGuard.Lock());
  for (const auto& [product, supplies] : newSupplies)
    product->supplies = supplies;
  int32 at = 0;
  for (int32 i = 0; i < count; ++i) {
    trade_info* line = basket->LineAt(at);
    product_f* product = line->product;
    switch (line->state) {
      case TRADE_STATE_ADD:
      case TRADE_STATE_UPDATE:
        if (newIds[static_cast<size_t>(i)] != kNotStored)
          line->trade->id = newIds[static_cast<size_t>(i)];
        line->savedNumber = line->trade->number;
        line->state = TRADE_STATE_NONE;
        ++at;
        break;
      case TRADE_STATE_REMOVE:
        DropLine(basket, at);
        break;
      default:
        ++at;
        break;
    }
    fAnnouncements.Announce(UPDATE_PRODUCT, RecordRef(product));
  }
  basket->saved = true;
  if (basket->trades.IsEmpty())
    DropBasket(basket);
  return Result();
}
