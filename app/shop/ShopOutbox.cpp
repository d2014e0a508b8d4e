// The till's identity and its queue of changes for the shop's server, in its own SQLite file.

#include "app/shop/ShopOutbox.h"

#include <random>

#include "app/SQLConnection.h"
#include "app/Stock.h"

namespace {

// Changes join the queue through Queue(), are read from its front by Next() and stay there until
// RemoveUpTo() deletes them, so a till stopped between sending and removing reads the same batch
// again. The tables from CreateTables() must exist before the other calls, and TillId() has to
// come before SetJoined(), which marks the row TillId() inserts. The statements run on the
// caller's connection and so belong to whatever transaction is open there.
const char* const kTables[] = {
  "CREATE TABLE IF NOT EXISTS shop_till (id TEXT NOT NULL, joined INTEGER NOT NULL DEFAULT 0)",
  // AUTOINCREMENT: an id is never given again after its row went, so the id the server keeps
  // a change under (the till's identity and this id) names one change for ever.
  ("CREATE TABLE IF NOT EXISTS shop_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
   "barcode TEXT NOT NULL, name TEXT, comment TEXT, prize FLOAT, valid INTEGER, insertdate INTEGER, "
   "tradeid INTEGER, date INTEGER, number INTEGER, difference INTEGER NOT NULL)"),
  "CREATE INDEX IF NOT EXISTS shop_outbox_barcode_index ON shop_outbox (barcode)",
};

std::string NewUuid()
{
  std::random_device random;
  unsigned char bytes[16];
  for (unsigned char& byte : bytes)
    byte = static_cast<unsigned char>(random());
  // Keeps the low four bits and sets the high four to 4: 0xff becomes 0x4f.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4: random
  // Only the top two bits are fixed: 0xff becomes 0xbf, so this byte's first digit is 8, 9, a or
  // b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // the RFC's variant
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace

void ShopOutbox::CreateTables()
{
  for (const char* statement : kTables)
    static_cast<void>(fConnection.Exec(statement));  // fails once the table exists
}

ResultOf<std::string> ShopOutbox::TillId()
{
  std::string id;
  if (Result read = fConnection.ExecRows("SELECT id FROM shop_till LIMIT 1", [&id](const SQLiteRow& row) { id = row.Text(0); });
      !read)
    return read;
  if (!id.empty())
    return id;
  // Handed out only once the insert succeeded; otherwise the next call would make a different
  // identity.
  std::string made = NewUuid();
  if (Result kept = fConnection.Exec(BString("INSERT INTO shop_till (id) VALUES (") << Quoted(made.c_str()) << ")"); !kept)
    return kept;
  return made;
}

ResultOf<bool> ShopOutbox::Joined()
{
  // Stays false when shop_till has no row yet.
  bool joined = false;
  if (Result read =
        fConnection.ExecRows("SELECT joined FROM shop_till LIMIT 1", [&joined](const SQLiteRow& row) { joined = row.Int(0) != 0; });
      !read)
    return read;
  return joined;
}

Result ShopOutbox::SetJoined()
{
  // Without a row in shop_till this succeeds but changes nothing, and Joined() still gives false.
  return fConnection.Exec("UPDATE shop_till SET joined = 1");
}

Result ShopOutbox::Queue(const ShopChange& change)
{
  // The id is left out so that SQLite assigns the next one, which sets the change's place in the
  // queue.
  BString sql("INSERT INTO shop_outbox (kind, barcode, name, comment, prize, valid, insertdate, tradeid, date, "
              "number, difference) VALUES (");
  sql << (change.kind == ShopChange::Kind::kLine ? "'line'" : "'product'") << "," << Quoted(change.barcode.c_str())
      << "," << Quoted(change.name.c_str()) << "," << Quoted(change.comment.c_str()) << ",";
  char prize[64];
  // 17 significant digits bring a double back unchanged: 0.1 is written as 0.10000000000000001.
  snprintf(prize, sizeof prize, "%.17g", change.prize);
  sql << prize << "," << (change.valid ? 1 : 0) << "," << change.insertdate << "," << change.tradeId << ","
      << change.date << "," << change.number << "," << change.difference << ")";
  return fConnection.Exec(sql);
}

Result ShopOutbox::Next(int count, std::vector<ShopChange>* changes)
{
  BString sql("SELECT id, kind, barcode, name, comment, prize, valid, insertdate, tradeid, date, number, difference "
              "FROM shop_outbox ORDER BY id LIMIT ");
  sql << count;
  return fConnection.ExecRows(sql, [changes](const SQLiteRow& row) {
    ShopChange& change = changes->emplace_back();
    change.id = row.Int(0);
    // Any kind other than "line" is read as a product change.
    change.kind = std::string(row.Text(1)) == "line" ? ShopChange::Kind::kLine : ShopChange::Kind::kProduct;
    change.barcode = row.Text(2);
    change.name = row.Text(3);
    change.comment = row.Text(4);
    change.prize = row.Double(5);
    change.valid = row.Int(6) != 0;
    change.insertdate = row.Int(7);
    change.tradeId = row.Int(8);
    change.date = row.Int(9);
    change.number = row.Int(10);
    change.difference = row.Int(11);
  });
}

Result ShopOutbox::RemoveUpTo(int64 id)
{
  // Next() reads in id order, so the last id of a batch covers all of it: after a batch ending at
  // 200, a change queued meanwhile as 201 stays.
  BString sql("DELETE FROM shop_outbox WHERE id <= ");
  sql << id;
  return fConnection.Exec(sql);
}

ResultOf<int64> ShopOutbox::Pending(const std::string& barcode)
{
  // sum() over no rows is NULL, hence coalesce; queued differences of -2 and 5 give 3.
  BString sql("SELECT coalesce(sum(difference), 0) FROM shop_outbox WHERE barcode = ");
  sql << Quoted(barcode.c_str());
  return Count(sql);
}

ResultOf<int64> ShopOutbox::WaitingSales()
{
  // Lines with the same trade time count as one sale: three lines dated 100 and one dated 200 give
  // 2. Product changes are not counted.
  return Count("SELECT count(DISTINCT date) FROM shop_outbox WHERE kind = 'line'");
}

ResultOf<int64> ShopOutbox::Count(const BString& sql)
{
  int64 count = 0;
  if (Result read = fConnection.ExecRows(sql, [&count](const SQLiteRow& row) { count = row.Int(0); }); !read)
    return read;
  return count;
}
