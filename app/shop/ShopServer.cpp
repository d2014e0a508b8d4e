// The shop's database on its PostgreSQL server: its schema and what one till writes and reads.

#include "app/shop/ShopServer.h"

#include <cstdio>

#include "app/shop/PgConnection.h"

namespace {

// Taken by every till while it creates the schema, so that two tills starting at once do not
// both create a table.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7406120)";
// Taken by every transaction that changes products, so that they commit in the order of their
// change counters: a till that has caught up to a counter can then have missed none below it.
constexpr const char* kChangeLock = "SELECT pg_advisory_xact_lock(7406121)";

const std::vector<const char*> kSchema = {
  "CREATE SEQUENCE IF NOT EXISTS product_changes",
  ("CREATE TABLE IF NOT EXISTS products (id BIGSERIAL PRIMARY KEY, name TEXT, barcode TEXT NOT NULL UNIQUE, "
   "comment TEXT, prize DOUBLE PRECISION, supplies INTEGER NOT NULL DEFAULT 0, valid INTEGER, insertdate BIGINT, "
   "changed BIGINT NOT NULL DEFAULT nextval('product_changes'))"),
  "CREATE INDEX IF NOT EXISTS products_changed_index ON products (changed)",
  "CREATE TABLE IF NOT EXISTS tills (id TEXT PRIMARY KEY, name TEXT NOT NULL)",
  ("CREATE TABLE IF NOT EXISTS trades (id BIGSERIAL PRIMARY KEY, productid BIGINT REFERENCES products (id), "
   "prize DOUBLE PRECISION, date BIGINT, number INTEGER, till TEXT NOT NULL REFERENCES tills (id), "
   "tradeid BIGINT NOT NULL, UNIQUE (till, tradeid))"),
  "CREATE INDEX IF NOT EXISTS trades_date_index ON trades (date)",
  ("CREATE TABLE IF NOT EXISTS stock_changes (id TEXT PRIMARY KEY, till TEXT NOT NULL, barcode TEXT NOT NULL, "
   "difference INTEGER NOT NULL, kind TEXT NOT NULL, received TIMESTAMPTZ NOT NULL DEFAULT now())"),
};

std::string Number(long long value)
{
  return std::to_string(value);
}

std::string Number(double value)
{
  char text[64];
  snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

bool ShopServer::Rollback()
{
  if (!fConnection.Exec("ROLLBACK").Ok()) {
    // The connection is gone: the server has rolled back by itself.
  }
  return false;
}

bool ShopServer::Prepare(const std::string& tillName)
{
  // "already exists, skipping" on every start but the first is no news.
  if (!fConnection.ExecAll({"SET client_min_messages TO warning", "BEGIN", kSchemaLock}) ||
      !fConnection.ExecAll(kSchema))
    return Rollback();
  if (!fConnection
         .Exec("INSERT INTO tills (id, name) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET name = EXCLUDED.name",
               {fTillId, tillName})
         .Ok())
    return Rollback();
  return fConnection.Exec("COMMIT").Ok();
}

bool ShopServer::Listen()
{
  return fConnection.Exec((std::string("LISTEN ") + kProductsChannel).c_str()).Ok();
}

bool ShopServer::Join(const std::vector<ServerProduct>& products)
{
  if (!fConnection.ExecAll({"BEGIN", kChangeLock}))
    return false;
  for (const ServerProduct& p : products) {
    const PgResult added = fConnection.Exec(
      "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (barcode) DO NOTHING",
      {p.name, p.barcode, p.comment, Number(p.prize), Number(static_cast<long long>(p.supplies)),
       Number(static_cast<long long>(p.valid ? 1 : 0)), Number(static_cast<long long>(p.insertdate))});
    if (!added.Ok())
      return Rollback();
  }
  return fConnection.ExecAll({"SELECT pg_notify('ladora_products', '')", "COMMIT"});
}

bool ShopServer::ApplyOne(const ShopChange& change)
{
  const bool line = change.kind == ShopChange::Kind::kLine;
  const PgResult first = fConnection.Exec(
    "INSERT INTO stock_changes (id, till, barcode, difference, kind) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (id) DO NOTHING",
    {fTillId + "/" + Number(static_cast<long long>(change.id)), fTillId, change.barcode,
     Number(static_cast<long long>(change.difference)), std::string(line ? "line" : "product")});
  if (!first.Ok())
    return false;
  if (first.Affected() == 0) {
    // Stored before, and the answer to that commit was lost: the till may have shown its stock
    // with this change counted twice meanwhile, so the product is marked changed for it to read
    // again.
    return fConnection
      .Exec("UPDATE products SET changed = nextval('product_changes') WHERE barcode = $1", {change.barcode})
      .Ok();
  }

  PgResult done;
  if (!line) {
    done = fConnection.Exec(
      "INSERT INTO products (name, barcode, comment, prize, valid, insertdate) VALUES ($1, $2, $3, $4, $5, $6) "
      "ON CONFLICT (barcode) DO UPDATE SET name = EXCLUDED.name, comment = EXCLUDED.comment, prize = EXCLUDED.prize, "
      "valid = EXCLUDED.valid, changed = nextval('product_changes')",
      {change.name, change.barcode, change.comment, Number(change.prize),
       Number(static_cast<long long>(change.valid ? 1 : 0)), Number(static_cast<long long>(change.insertdate))});
  } else if (change.number > 0) {
    done = fConnection.Exec(
      "INSERT INTO trades (productid, prize, date, number, till, tradeid) "
      "VALUES ((SELECT id FROM products WHERE barcode = $1), $2, $3, $4, $5, $6) "
      "ON CONFLICT (till, tradeid) DO UPDATE SET number = EXCLUDED.number",
      {change.barcode, Number(change.prize), Number(static_cast<long long>(change.date)),
       Number(static_cast<long long>(change.number)), fTillId, Number(static_cast<long long>(change.tradeId))});
  } else {
    done = fConnection.Exec("DELETE FROM trades WHERE till = $1 AND tradeid = $2",
                            {fTillId, Number(static_cast<long long>(change.tradeId))});
  }
  if (!done.Ok())
    return false;
  if (change.difference == 0)
    return true;
  // The difference, never the till's count: what other tills sold meanwhile stays sold.
  return fConnection
    .Exec("UPDATE products SET supplies = supplies + $1, changed = nextval('product_changes') WHERE barcode = $2",
          {Number(static_cast<long long>(change.difference)), change.barcode})
    .Ok();
}

bool ShopServer::Apply(const std::vector<ShopChange>& changes)
{
  if (!fConnection.ExecAll({"BEGIN", kChangeLock}))
    return false;
  for (const ShopChange& change : changes) {
    if (!ApplyOne(change))
      return Rollback();
  }
  return fConnection.ExecAll({"SELECT pg_notify('ladora_products', '')", "COMMIT"});
}

bool ShopServer::ChangedSince(int64 since, int count, std::vector<ServerProduct>* products)
{
  const PgResult rows = fConnection.Exec(
    "SELECT name, barcode, comment, prize, supplies, valid, insertdate, changed FROM products "
    "WHERE changed > $1 ORDER BY changed LIMIT $2",
    {Number(static_cast<long long>(since)), Number(static_cast<long long>(count))});
  if (!rows.Ok())
    return false;
  for (int i = 0; i < rows.Rows(); ++i) {
    ServerProduct& p = products->emplace_back();
    p.name = rows.Text(i, 0);
    p.barcode = rows.Text(i, 1);
    p.comment = rows.Text(i, 2);
    p.prize = std::stod(rows.Text(i, 3).empty() ? "0" : rows.Text(i, 3));
    p.supplies = rows.Int(i, 4);
    p.valid = rows.Int(i, 5) != 0;
    p.insertdate = rows.Int(i, 6);
    p.changed = rows.Int(i, 7);
  }
  return true;
}
