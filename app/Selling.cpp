// Selling and baskets: the handlers behind a scan, a typed count, a removed line and a basket
// save.

#include <unistd.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "app/BackOnSale.h"
#include "app/Constants.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/Shutdown.h"
#include "kit/kernel/image.h"
#include "kit/support/Debug.h"
#include "kit/support/Locker.h"

extern char** environ;

namespace {

// A trade that has never reached the database carries this id; a save inserts it.
constexpr int32 kNotStored = -1;

}  // namespace

void TradeApp::SellProduct(const BString& barcode, int64 tradetime)
{
  product_f* product = FindProduct(barcode);
  if (product == nullptr) {
    product_f unknown;
    unknown.barcode = barcode;
    unknown.prize = Money();
    const bool sellAfterSave = true;
    windowSide->OpenProductEditor(BRect(150, 200, 700, 700), "edit product", &unknown, sellAfterSave,
                                  windowSide->InitTradeTime());
    return;
  }

  if (IsWithdrawn(*product)) {
    product_f onSale = BackOnSale(*product);
    BString reason;
    if (InsertProductToDatabase(&onSale, &reason) != 0) {
      // Not back on sale, so not sold either; the window says why.
      _debugPrintf("barcode not sold: %s\n", barcode.String());
      Announce(PRODUCT_NOT_SAVED).AddString("error", reason);
      return;
    }
  }

  basket_f* basket = FindBasket(tradetime);
  if (basket == nullptr) {
    tradetime = NewBasketTime(tradetime);
    basket = FindBasket(tradetime);
  }
  BAutolock lock(guard.Lock());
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
    tradesList.AddItem(trade);

    line = new trade_info;
    line->trade = trade;
    line->product = product;
    line->basket = basket;
    line->state = TRADE_STATE_ADD;
    line->savedNumber = 0;
    basket->trades.AddItem(line);
    guard.TrackLine(line);

    basket->sum += trade->prize;
    basket->saved = false;
    Announce(ADD_TRADE, RecordRef(line));
  } else if (line->state == TRADE_STATE_REMOVE) {
    line->state = TRADE_STATE_UPDATE;
    line->trade->number = 1;
    basket->sum += line->trade->prize;
    basket->saved = false;
    Announce(ADD_TRADE, RecordRef(line));
  } else {
    line->trade->number += 1;
    if (line->state != TRADE_STATE_ADD)
      line->state = TRADE_STATE_UPDATE;
    basket->sum += line->trade->prize;
    basket->saved = false;
    Announce(UPDATE_TRADE, RecordRef(line));
  }
}

void TradeApp::UpdateTrade(trade_info* line, int32 number)
{
  BAutolock lock(guard.Lock());
  trade_f* trade = line->trade;
  basket_f* basket = line->basket;
  basket->sum -= trade->prize * trade->number;
  basket->sum += trade->prize * number;
  trade->number = static_cast<uint32>(number);
  if (line->state != TRADE_STATE_ADD)
    line->state = TRADE_STATE_UPDATE;
  basket->saved = false;
  Announce(UPDATE_TRADE, RecordRef(line));
}

void TradeApp::RemoveTrade(trade_info* line)
{
  BAutolock lock(guard.Lock());
  trade_f* trade = line->trade;
  basket_f* basket = line->basket;
  line->state = TRADE_STATE_REMOVE;
  basket->sum -= trade->prize * trade->number;
  basket->saved = false;
  trade->number = 0;
  Announce(UPDATE_BASKET);
}

// The whole save is one transaction, and the records change only once it is committed: until
// then the statements are built from what the records will be (the new stock counts are kept
// aside), so a failure anywhere leaves every record exactly as it was and the save can simply be
// tried again. The store is called without the guard's lock: the records it reads change only in
// this thread, and a window thread should not wait for the disk.
int TradeApp::SaveBasket(basket_f* basket, BString* reason)
{
  const int32 count = basket->trades.CountItems();
  std::vector<int32> newIds(static_cast<size_t>(count), kNotStored);
  std::unordered_map<product_f*, int32> newSupplies;
  auto lowerStock = [&](product_f* product, int32 by) {
    auto [entry, added] = newSupplies.try_emplace(product, product->supplies);
    entry->second -= by;
    product_f row = *product;
    row.supplies = entry->second;
    return stock->UpdateProduct(static_cast<unsigned int>(product->id), row) == 0;
  };

  // A basket without changes writes nothing, so it needs no transaction either.
  bool changes = false;
  for (int32 i = 0; i < count && !changes; ++i)
    changes = basket->LineAt(i)->state != TRADE_STATE_NONE &&
              !(basket->LineAt(i)->state == TRADE_STATE_REMOVE && basket->LineAt(i)->trade->id == kNotStored);

  bool stored = stock->CheckFile() == 0 && (!changes || stock->Begin() == 0);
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
          newIds[static_cast<size_t>(i)] = stock->AddTrade(*trade);
          stored = newIds[static_cast<size_t>(i)] != kNotStored;
        } else {
          stored = stock->UpdateTrade(static_cast<unsigned int>(trade->id), *trade) == 0;
        }
        stored = stored &&
                 lowerStock(line->product, static_cast<int32>(trade->number) - static_cast<int32>(line->savedNumber));
        break;

      case TRADE_STATE_REMOVE:
        if (!neverStored) {
          stored = stock->RemoveTrade(static_cast<unsigned int>(trade->id)) == 0 &&
                   lowerStock(line->product, -static_cast<int32>(line->savedNumber));
        }
        break;

      default:
        break;
    }
  }
  stored = stored && (!changes || QueueBasketForShop(basket, newIds));
  if (stored) {
    stored = !changes || stock->Commit() == 0;
  } else if (stock->InTransaction()) {
    const BString why = stock->LastError();  // the failure's, not the ROLLBACK's
    stock->Rollback();
    if (reason)
      *reason = why;
    return -1;
  }
  if (!stored) {
    if (reason)
      *reason = stock->LastError();
    return -1;
  }

  WakeShopLink();
  BAutolock lock(guard.Lock());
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
    Announce(UPDATE_PRODUCT, RecordRef(product));
  }
  basket->saved = true;
  if (basket->trades.IsEmpty())
    DropBasket(basket);
  return 0;
}
