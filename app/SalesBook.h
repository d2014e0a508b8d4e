// SalesBook: the baskets and sale lines the till holds, the stored history read a part at a time, and the basket save.

#pragma once

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Records.h"
#include "app/Result.h"
#include "kit/support/String.h"

class Announcements;
class ProductCatalogue;
class RecordGuard;
class ShopMember;
class Stock;

// What a request for the stored basket before the first one held found, when its reads succeeded.
enum class OlderBasket {
  kLoaded,     // read, and now at the front of the basket list
  kNoneOlder,  // the first basket held is the oldest stored
};

// The sales: every trade and basket the till holds, owned here until the application object
// goes (also when its start-up fails after they were read). A basket owns its trade_info lines,
// which point at a trade owned here and a product of the catalogue.
//
// The basket list holds the end of the sales history: every stored basket from some point on,
// in the order of their first stored line, then the baskets started since start-up. The baskets
// before that point stay in the database until the sales screen pages back past the first one
// held: it then asks with LOAD_OLDER_BASKET (a synchronous send, see History.cpp), and the basket
// before is read and put at the front of the list. So the list grows only by what is paged to.
//
// Records shared with the window thread are changed only with the records lock held; every
// change is announced (sent once the handler has let go of the lock).
//
// Storing never reports a failure as success: a basket save is one transaction, and the caller
// hears ok only once it is committed, SQLite's reason when it is not, and then every record is
// as before the save.
class SalesBook {
public:
  SalesBook(Stock& stock, RecordGuard& guard, Announcements& announcements, const ProductCatalogue& catalogue,
            ShopMember& shop, int32 recentTrades);
  ~SalesBook();  // deletes every basket with its lines and every trade
  SalesBook(const SalesBook&) = delete;
  SalesBook& operator=(const SalesBook&) = delete;

  // Reads the end of the stored history at start-up: the baskets of the most recent stored
  // lines. Failed with SQLite's reason when a read failed.
  Result Load();

  // First line of the basket selling this product, removed lines included, or null.
  trade_info* FindTrade(int32 productid, const basket_f* basket) const;
  basket_f* FindBasket(int64 id) const;

  // Reads the stored basket that comes before the first one held and puts it at the front of
  // the basket list, or finds there is none; failed with SQLite's reason when a read failed
  // (nothing is read then, and a later call tries again).
  ResultOf<OlderBasket> LoadOlderBasket();

  // Selling (Selling.cpp): one more of the product into the basket of this trade time (a new
  // basket when none is held for it).
  void Sell(product_f* product, int64 tradetime);
  void UpdateTrade(trade_info* line, int32 number);
  void RemoveTrade(trade_info* line);
  // Ok once the basket is committed; failed with the reason when it is not, and then nothing in
  // memory has changed either.
  Result SaveBasket(basket_f* basket);

  // For inspection: read in the application thread, or with the records lock held. The trades
  // held: those of the baskets held, and the stored ones without a product among the part of
  // the history read.
  const RecordList<trade_f>& Trades() const { return fTrades; }
  // Read by the sales screen under the records lock.
  const RecordList<basket_f>& Baskets() const { return fBaskets; }

private:
  // History.cpp: reading parts of the stored history into baskets.
  Result HoldStoredBaskets(int32 fromId, int32 toId);
  int64 NewBasketTime(int64 tradeTime);
  bool IsStoredTradeTime(int64 tradeTime);
  ResultOf<std::optional<int32>> FirstStoredLine(int64 tradeTime);

  // Keep the look-up index and the guard in step with the lists; call with the lock held.
  basket_f* AdoptNewBasket(int64 tradeTime);
  void DropLine(basket_f* basket, int32 index);
  void DropBasket(basket_f* basket);

  Stock& fStock;
  RecordGuard& fGuard;
  Announcements& fAnnouncements;
  const ProductCatalogue& fCatalogue;
  ShopMember& fShop;
  RecordList<trade_f> fTrades;
  RecordList<basket_f> fBaskets;  // read by the sales screen under the guard
  std::unordered_map<int64, basket_f*> fById;

  // The stored history held: every stored basket whose first line has an id from fHeldFromId
  // on is in fBaskets (unless a save emptied it). The guard's OlderBasketsStored() tells whether
  // lines below it are stored.
  int32 fRecentTrades = 0;
  int32 fHeldFromId = 0;
  int64 fLastStoredDate = 0;  // the latest trade time stored at start-up
  // A new sale moved off a taken second: the time the screen sent, and the one it got.
  std::optional<std::pair<int64, int64>> fMovedSale;
};
