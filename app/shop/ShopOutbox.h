// ShopOutbox: the till's identity and its queue of changes not yet on the shop's server.

#pragma once

#include <string>
#include <vector>

#include "app/Result.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

class SQLiteConnection;

// What the till keeps in its own file for the shop's server: its identity and the queue of
// changes not yet on the server.

// One queued change. A sale line ("line") carries the till's own trade id, its trade time and
// count; a product change ("product") the product's fields. Both carry how much the shop's
// stock of the product changes (difference), which the server adds to its stock once.
struct ShopChange {
  enum class Kind { kLine, kProduct };

  int64 id = 0;  // the queue's own, ascending, never used twice
  Kind kind = Kind::kLine;
  std::string barcode;
  std::string name;
  std::string comment;
  double prize = 0;
  bool valid = true;
  int64 insertdate = 0;
  int64 tradeId = 0;
  int64 date = 0;
  int64 number = 0;  // 0: the line is deleted
  int64 difference = 0;
};

// The queue and the identity in a till's SQLite file, over a connection of the caller's: the
// application thread queues through the store's own connection, inside the transaction that
// stores the sale; the sending thread reads and removes through one of its own. Each call
// fails with SQLite's text when a statement failed.
class ShopOutbox {
public:
  explicit ShopOutbox(SQLiteConnection& connection) : fConnection(connection) {}

  // The tables beside products and trades; made only in a till that has a shop server set.
  void CreateTables();
  // The till's identity (a random UUID), made at the first call and kept.
  ResultOf<std::string> TillId();
  // Whether the till's own range was offered to the server yet, and noting that it was.
  ResultOf<bool> Joined();
  Result SetJoined();

  Result Queue(const ShopChange& change);
  // The first `count` changes of the queue, oldest first, appended to changes.
  Result Next(int count, std::vector<ShopChange>* changes);
  // Removes every change up to this id, once the server has them.
  Result RemoveUpTo(int64 id);
  // The stock differences of this product the server has not been sent yet.
  ResultOf<int64> Pending(const std::string& barcode);
  // How many sales (baskets) wait in the queue.
  ResultOf<int64> WaitingSales();

private:
  // The one number the query's row gives (0 without a row).
  ResultOf<int64> Count(const BString& sql);

  SQLiteConnection& fConnection;
};
