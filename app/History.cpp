// The stored sales history, read a part at a time.
//
// A shop's database holds years of sales, and reading them all made start-up time and memory
// grow with every sale. So the basket list holds only the end of the history: every stored
// basket whose first line (lowest trade id with a product) has an id from fHeldFromId on, in
// the order of those first lines, which is the order a full regrouping gives. Paging back past
// the first basket held reads the one before it, and only it, through the indexes on id and date.
//
// The sales screen reads the basket list in its own thread; it never waits for the disk with
// the records lock held. It asks for an older basket with a synchronous LOAD_OLDER_BASKET
// (holding no lock), and the answer is in the list when the send returns.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "app/ProductCatalogue.h"
#include "app/RecordGuard.h"
#include "app/SalesBook.h"
#include "app/Stock.h"
#include "kit/support/Locker.h"

namespace {

// Trades read per step while looking for the basket before the first one held.
constexpr int32 kStepTrades = 64;
// Lines from which on a read makes room in the guard's sets first.
constexpr size_t kLargeRead = 1024;

}  // namespace

// Lines whose product was not stored at start-up belong to no basket, as a regrouping at
// start-up would have found them (ProductCatalogue::StoredProduct).
//
// Reads every stored basket whose first line has an id in [fromId, toId) (toId 0: no end) and
// puts them, in order, in front of those held; from then on the history is held from fromId.
// Baskets are built aside and put into fBaskets in one step: the sales screen may be paging
// through the list, and it must see each basket whole.
Result SalesBook::HoldStoredBaskets(int32 fromId, int32 toId)
{
  const auto inRange = [&](int32 id) { return id >= fromId && (toId <= 0 || id < toId); };

  // A read that fails part-way would give baskets without some of their lines: none is held.
  // What is not taken out of read for a line or kept aside is deleted with it.
  RecordList<trade_f> read;
  if (Result readAll = fStock.GetTradesOfDatesIn(fromId, toId, &read); !readAll)
    return readAll;
  std::vector<basket_f*> built;
  std::vector<trade_f*> withoutProduct;
  std::unordered_map<int64, basket_f*> byDate;
  for (int32 i = 0; i < read.CountItems(); ++i) {
    trade_f* trade = read.ItemAt(i);
    product_f* product = fCatalogue.StoredProduct(trade->productid);
    if (product == nullptr) {
      if (inRange(trade->id))
        withoutProduct.push_back(read.TakeAt(i));
      continue;
    }
    if (FindBasket(trade->date) != nullptr)  // held already, with all its lines
      continue;
    basket_f*& basket = byDate[trade->date];
    if (basket == nullptr) {
      basket = new basket_f(trade->date);
      basket->saved = true;
      built.push_back(basket);
    }
    basket->sum += trade->prize * trade->number;
    auto* line = new trade_info;
    line->trade = read.TakeAt(i);
    line->product = product;
    line->basket = basket;
    line->state = TRADE_STATE_NONE;
    line->savedNumber = trade->number;
    basket->trades.AddItem(line);
  }

  // A basket that begins before the range belongs to an earlier part of the history.
  std::vector<basket_f*> kept;
  size_t lineCount = 0;
  for (basket_f* basket : built) {
    if (inRange(basket->LineAt(0)->trade->id)) {
      kept.push_back(basket);
      lineCount += static_cast<size_t>(basket->trades.CountItems());
      continue;
    }
    for (trade_info* line : basket->trades)
      delete line->trade;
    delete basket;
  }

  bool olderStored = false;
  if (fromId > 0) {
    RecordList<trade_f> below;
    olderStored = !fStock.GetTradesBefore(fromId, 1, &below) || !below.IsEmpty();
  }

  BAutolock lock(fGuard.Lock());
  // Room is made only for a large read: reserving a few more each time would rehash the sets
  // on every basket paged to.
  if (lineCount >= kLargeRead)
    fGuard.Reserve(0, lineCount, kept.size());
  RecordList<basket_f> list(static_cast<int32>(kept.size()) + fBaskets.CountItems());
  for (basket_f* basket : kept) {
    list.AddItem(basket);
    fById.emplace(basket->id, basket);
    fGuard.TrackBasket(basket);
    for (trade_info* line : basket->trades) {
      fGuard.TrackLine(line);
      fTrades.AddItem(line->trade);
    }
  }
  list.TakeAll(fBaskets);
  fBaskets = std::move(list);
  for (trade_f* trade : withoutProduct)
    fTrades.AddItem(trade);
  fHeldFromId = fromId;
  fGuard.SetOlderBasketsStored(olderStored);
  return {};
}

// The id of the first line of the stored basket of this trade time, if there is one.
ResultOf<std::optional<int32>> SalesBook::FirstStoredLine(int64 tradeTime)
{
  RecordList<trade_f> lines;
  if (Result read = fStock.GetTradesOfDate(tradeTime, &lines); !read)
    return read;
  for (const trade_f* trade : lines)
    if (fCatalogue.StoredProduct(trade->productid) != nullptr)
      return std::optional<int32>(trade->id);
  return std::optional<int32>();
}

// Walks the lines below fHeldFromId downwards; the first one that is the first line of its basket
// begins the basket before the first one held. Usually the walk covers that basket's own lines.
// A failed read ends the walk with nothing read; the next request tries again.
ResultOf<OlderBasket> SalesBook::LoadOlderBasket()
{
  if (!fGuard.OlderBasketsStored())
    return OlderBasket::kNoneOlder;
  std::unordered_map<int64, std::optional<int32>> firstLines;
  int32 below = fHeldFromId;
  for (;;) {
    RecordList<trade_f> step;
    if (Result read = fStock.GetTradesBefore(below, kStepTrades, &step); !read)
      return read;
    for (const trade_f* trade : step) {
      below = trade->id;
      if (fCatalogue.StoredProduct(trade->productid) == nullptr || FindBasket(trade->date) != nullptr)
        continue;
      auto known = firstLines.find(trade->date);
      if (known == firstLines.end()) {
        const ResultOf<std::optional<int32>> first = FirstStoredLine(trade->date);
        if (!first)
          return first;
        known = firstLines.emplace(trade->date, first.Value()).first;
      }
      if (known->second == trade->id) {
        if (Result held = HoldStoredBaskets(trade->id, fHeldFromId); !held)
          return held;
        return OlderBasket::kLoaded;
      }
    }
    if (step.IsEmpty()) {
      BAutolock lock(fGuard.Lock());
      fGuard.SetOlderBasketsStored(false);
      return OlderBasket::kNoneOlder;
    }
  }
}

// The sales screen sends the id of the basket it shows, or a time of its own for a new sale,
// never that of a basket held. A time that is not held may still be that of a stored sale (the
// clock was set back onto it, or the database holds sales dated ahead): the new sale must not
// become part of that one, so it takes the next second that no basket has, held or stored. The
// screen goes on sending its own time until the answer makes the new basket current; those
// sales go to the same basket.
int64 SalesBook::NewBasketTime(int64 tradeTime)
{
  if (fMovedSale && fMovedSale->first == tradeTime)
    return fMovedSale->second;
  int64 free = tradeTime;
  while (FindBasket(free) != nullptr || IsStoredTradeTime(free))
    ++free;
  if (free != tradeTime)
    fMovedSale = std::make_pair(tradeTime, free);
  return free;
}

// Every basket stored since start-up is held (or was emptied), so only times up to the latest
// one stored at start-up need a look at the database. A read that fails takes the time as free:
// the sale is better stored beside an unreadable history than not at all.
bool SalesBook::IsStoredTradeTime(int64 tradeTime)
{
  if (tradeTime > fLastStoredDate)
    return false;
  RecordList<trade_f> lines;
  return fStock.GetTradesOfDate(tradeTime, &lines) && !lines.IsEmpty();
}
