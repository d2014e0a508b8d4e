#pragma once

#include <memory>

#include "app/Records.h"
#include "app/SQLConnection.h"
#include "kit/support/List.h"
#include "kit/support/Locker.h"
#include "kit/support/String.h"

// The till's store: products and sale lines in one SQLite file. It creates the schema at every
// start (the statements simply fail once it exists), writes single rows on request and loads
// both tables whole at start-up. Every change is its own committed statement. Failed changes
// are not reported beyond the SQL trace; only opening the database throws (SQLiteError).
class Stock {
public:
  explicit Stock(const BString& file);
  ~Stock();
  Stock(const Stock&) = delete;
  Stock& operator=(const Stock&) = delete;

  // The id the database gave the new row, read back by barcode; -1 when there is none.
  int AddProduct(const product_f& p);
  // Rewrites every column of row `id`; p.id is not used.
  void UpdateProduct(unsigned int id, const product_f& p);
  // The id the database gave the new row; -1 when the insert failed.
  int AddTrade(const trade_f& t);
  // Rewrites every column of row `id`; t.id is not used.
  void UpdateTrade(unsigned int id, const trade_f& t);
  void RemoveTrade(unsigned int id);

  // Append newly created records (owned by the caller) in ascending id order.
  void GetProducts(BList* list);
  void GetTrades(BList* list);

  // Parts of the sales history, so that start-up need not read all of it. Each appends newly
  // created trades (owned by the caller) to list, in ascending id order unless said otherwise,
  // and returns 0, or -1 when the query failed (the rows read until then stay in list).
  // The id of the count-th trade from the end (count >= 1), or 0 when there are fewer.
  int32 TradeIdFromEnd(int32 count);
  // The largest trade time stored, or 0 when there is no trade.
  int32 LastTradeDate();
  // Every trade whose date is the date of one of the trades with fromId <= id (and id < toId
  // when toId > 0): those trades and the other lines of their baskets.
  int GetTradesOfDatesIn(int32 fromId, int32 toId, BList* list);
  // Every trade of this trade time.
  int GetTradesOfDate(int32 date, BList* list);
  // Up to count trades with an id below `id`, in descending id order.
  int GetTradesBefore(int32 id, int32 count, BList* list);

private:
  // Declared first so that it is created before and destroyed after the connection.
  BLocker lock;
  std::unique_ptr<SQLiteConnection> connection;
};
