// ShopOutbox: the till's identity and its queue of changes not yet on the shop's server.

#pragma once

#include <string>
#include <vector>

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
// returns 0, or -1 when a statement failed (the connection's GetLastError says why).
class ShopOutbox {
public:
  explicit ShopOutbox(SQLiteConnection& connection) : fConnection(connection) {}

  // The tables beside products and trades; made only in a till that has a shop server set.
  void CreateTables();
  // The till's identity (a random UUID), made at the first call and kept.
  [[nodiscard]] int TillId(std::string* id);
  // Whether the till's own range was offered to the server yet, and noting that it was.
  [[nodiscard]] int Joined(bool* joined);
  [[nodiscard]] int SetJoined();

  [[nodiscard]] int Queue(const ShopChange& change);
  // The first `count` changes of the queue, oldest first.
  [[nodiscard]] int Next(int count, std::vector<ShopChange>* changes);
  // Removes every change up to this id, once the server has them.
  [[nodiscard]] int RemoveUpTo(int64 id);
  // The stock differences of this product the server has not been sent yet.
  [[nodiscard]] int Pending(const std::string& barcode, int64* difference);
  // How many sales (baskets) wait in the queue.
  [[nodiscard]] int WaitingSales(int64* count);

private:
  SQLiteConnection& fConnection;
};
