// The whole shop as its server holds it, in a SQLite file laid out like a till's.

#include "app/shop/ShopSnapshot.h"

#include <sqlite3.h>

#include "app/SQLiteHandles.h"
#include "app/shop/PgConnection.h"

namespace {

// Copies the result's rows into the table through an INSERT with one parameter per column; the
// columns are bound as text and take their column's type.
bool CopyRows(sqlite3* db, const PgResult& rows, const char* insert)
{
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, insert, -1, &raw, nullptr) != SQLITE_OK)
    return false;
  SQLiteStatement statement(raw);
  for (int row = 0; row < rows.Rows(); ++row) {
    for (int column = 0; column < rows.Columns(); ++column) {
      const std::string value = rows.Text(row, column);
      sqlite3_bind_text(raw, column + 1, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(raw) != SQLITE_DONE)
      return false;
    sqlite3_reset(raw);
  }
  return true;
}

}  // namespace

Result WriteShopSnapshot(PgConnection& server, const std::string& file)
{
  // One snapshot of the server: products and lines from the same moment.
  if (!server.ExecAll({"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"}))
    return Result::Failed(server.Error());
  const PgResult products =
    server.Exec("SELECT id, name, barcode, comment, prize, supplies, valid, insertdate FROM products ORDER BY id");
  const PgResult trades = server.Exec(
    "SELECT r.id, r.productid, r.prize, r.date, r.number, t.name FROM trades r JOIN tills t ON t.id = r.till "
    "ORDER BY r.id");
  const Result read = products.Ok() && trades.Ok() ? Result() : Result::Failed(server.Error());
  server.Exec("COMMIT");
  if (!read)
    return read;

  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SQLiteDatabase db(raw);
  auto fail = [&] { return Result::Failed(db ? sqlite3_errmsg(db.get()) : "out of memory"); };
  if (opened != SQLITE_OK)
    return fail();
  const char* const schema =
    "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
    "CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, barcode TEXT, comment TEXT, prize FLOAT, "
    "supplies INTEGER, valid INTEGER, insertdate DATE);"
    "CREATE TABLE trades (id integer primary key, productid integer, prize float, date datetime, number integer, "
    "till TEXT);"
    "CREATE INDEX trades_date_index ON trades (date);";
  if (sqlite3_exec(db.get(), schema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      !CopyRows(db.get(), products, "INSERT INTO products VALUES (?, ?, ?, ?, ?, ?, ?, ?)") ||
      !CopyRows(db.get(), trades, "INSERT INTO trades VALUES (?, ?, ?, ?, ?, ?)") ||
      sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail();
  return {};
}
