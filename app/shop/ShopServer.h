// ShopServer: the shop's database on its PostgreSQL server, as one till uses it.

#pragma once

#include <string>
#include <vector>

#include "app/shop/ShopOutbox.h"

class PgConnection;

// A product as the shop's server holds it, with the change counter of its last change.
struct ServerProduct {
  std::string name;
  std::string barcode;
  std::string comment;
  double prize = 0;
  int64 supplies = 0;
  bool valid = true;
  int64 insertdate = 0;
  int64 changed = 0;
};

// The shop's database on its PostgreSQL server, as one till uses it. The tables keep the names
// and columns of the till's own file (products, trades, with supplies the shop's stock) and add
// beside them the tills, the till and sale line each trade comes from, every change of stock as
// a row of its own (stock_changes, one per queued change, which is what makes sending a change
// twice store it once) and a change counter on the products for catching up. Every call returns
// false when a statement failed; the connection's Error() says why.
class ShopServer {
public:
  // The channel a till is told on that products changed.
  static constexpr const char* kProductsChannel = "ladora_products";

  ShopServer(PgConnection& connection, std::string tillId) : fConnection(connection), fTillId(std::move(tillId)) {}

  // Creates what is missing on the server (an empty database is all it needs) and enters this
  // till under its name. Safe when several tills start at once.
  bool Prepare(const std::string& tillName);
  [[nodiscard]] bool Listen();
  // Offers the till's own range: products whose barcode the server lacks are added with their
  // stock, the others stay as the server has them.
  [[nodiscard]] bool Join(const std::vector<ServerProduct>& products);
  // The changes in one server transaction, in order; a change stored before is skipped.
  [[nodiscard]] bool Apply(const std::vector<ShopChange>& changes);
  // Products changed after the counter `since`, by counter, at most `count`.
  [[nodiscard]] bool ChangedSince(int64 since, int count, std::vector<ServerProduct>* products);

private:
  [[nodiscard]] bool ApplyOne(const ShopChange& change);
  [[nodiscard]] bool Rollback();

  PgConnection& fConnection;
  std::string fTillId;
};
