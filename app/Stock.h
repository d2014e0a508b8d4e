// Stock: the till's store of products and sale lines in one SQLite file.

#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/Records.h"
#include "app/SQLConnection.h"
#include "kit/support/Locker.h"
#include "kit/support/String.h"

// What the export reads of a stored sale line: the line with its product's name and barcode.
struct StoredLine {
  int64 date;  // the basket's trade time
  const char* name;
  const char* barcode;
  Money prize;
  uint32 number;
};

// An SQL string literal: the text in single quotes, as the store writes every text it stores.
BString Quoted(const BString& text);

// The till's store: products and sale lines in one SQLite file. It creates the schema at every
// start (the statements simply fail once it exists), writes single rows on request and loads
// both tables whole at start-up. Outside a transaction every change is its own committed
// statement; between Begin and Commit the changes are one. Every operation that can fail returns
// a Result with SQLite's text (or the file check's) as the reason; only opening the database
// throws (SQLiteError).
class Stock {
public:
  explicit Stock(const BString& file,
                 std::chrono::milliseconds busyTimeout = SQLiteConnection::kDefaultBusyTimeout);
  ~Stock();
  Stock(const Stock&) = delete;
  Stock& operator=(const Stock&) = delete;

  // The id the database gave the new row, read back by barcode; failed when the insert failed
  // or nothing was read back.
  ResultOf<int> AddProduct(const product_f& p);
  // Rewrites every column of row `id`; p.id is not used.
  Result UpdateProduct(unsigned int id, const product_f& p);
  // The id the database gave the new row.
  ResultOf<int> AddTrade(const trade_f& t);
  // Rewrites every column of row `id`; t.id is not used.
  Result UpdateTrade(unsigned int id, const trade_f& t);
  Result RemoveTrade(unsigned int id);

  // Append newly created records to list, in ascending id order. Failed when the query failed,
  // part-way through included; what was read stays in the list.
  Result GetProducts(RecordList<product_f>* list);
  Result GetTrades(RecordList<trade_f>* list);

  // What is stored, for the export: every product on sale in ascending id order; every sale
  // line whose product exists, basket by basket in the order of each basket's first line,
  // lines in ascending id order. The texts are valid during the call only.
  Result ForEachProductOnSale(const std::function<void(const product_f&)>& onProduct);
  Result ForEachStoredLine(const std::function<void(const StoredLine&)>& onLine);

  // One transaction (BEGIN IMMEDIATE): the changes up to Commit are written together or not at
  // all, and are not each followed by "COMMIT". A Commit that fails rolls back.
  Result Begin();
  Result Commit();
  void Rollback();
  bool InTransaction() const { return inTransaction; }

  // Ok while the database file is still the file that was opened; failed (kDatabaseFileGone)
  // once it was deleted, renamed away or replaced.
  Result CheckFile();

  // The connection itself, for the shop's queue, which is written inside the store's transactions.
  SQLiteConnection& Connection() { return *connection; }

  // For tests that fail statements or wait for locks.
  SQLiteConnection& ConnectionForTesting() { return *connection; }

  // Parts of the sales history, so that start-up need not read all of it. Each appends newly
  // created trades to list, in ascending id order unless said otherwise,
  // and fails when the query failed (the rows read until then stay in list).
  // The id of the count-th trade from the end (count >= 1), or 0 when there are fewer.
  ResultOf<int32> TradeIdFromEnd(int32 count);
  // The largest trade time stored, or 0 when there is no trade.
  ResultOf<int64> LastTradeDate();
  // Every trade whose date is the date of one of the trades with fromId <= id (and id < toId
  // when toId > 0): those trades and the other lines of their baskets.
  Result GetTradesOfDatesIn(int32 fromId, int32 toId, RecordList<trade_f>* list);
  // Every trade of this trade time.
  Result GetTradesOfDate(int64 date, RecordList<trade_f>* list);
  // Up to count trades with an id below `id`, in descending id order.
  Result GetTradesBefore(int32 id, int32 count, RecordList<trade_f>* list);

private:
  // Runs a "SELECT * FROM trades ..." query; each row becomes a new trade appended to list.
  Result ReadTrades(const BString& sql, RecordList<trade_f>* list);
  // The "COMMIT" every change is followed by outside a transaction (it fails there, harmlessly).
  void CommitOutsideTransaction();

  // Declared first so that it is created before and destroyed after the connection.
  BLocker lock;
  std::unique_ptr<SQLiteConnection> connection;
  bool inTransaction = false;
};
