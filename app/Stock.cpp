// Stock's statements: quoting values, writing products and sale lines, loading them and transactions.

#include "app/Stock.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/support/Debug.h"

namespace {

const char* const kSchema[] = {
  ("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, barcode TEXT, comment TEXT, prize FLOAT, "
   "supplies INTEGER, valid INTEGER, insertdate DATE )"),
  "CREATE INDEX products_id_index ON products (id)",
  "CREATE INDEX products_name_index ON products (name)",
  "CREATE INDEX products_barcode_index ON products (barcode)",
  "CREATE INDEX products_comment_index ON products (comment)",
  "CREATE INDEX products_prize_index ON products (prize)",
  "CREATE INDEX products_supplies_index ON products (supplies)",
  "CREATE INDEX products_valid_index ON products (valid)",
  "CREATE INDEX products_insertdate_index ON products (insertdate)",
  "CREATE TABLE trades (id integer primary key, productid integer, prize float, date datetime, number integer)",
  "CREATE INDEX trades_id_index ON trades (id)",
  "CREATE INDEX trades_productid_index ON trades (productid)",
  "CREATE INDEX trades_prize_index ON trades (prize)",
  "CREATE INDEX trades_date_index ON trades (date)",
  "CREATE INDEX trades_number_index ON trades (number)",
};

// Numbers are quoted too; the column's type converts them. A price is written with two
// decimals, from its cents, so the FLOAT column gets the double nearest to the exact price.
template <typename Number>
BString Quoted(Number value)
{
  BString literal("'");
  literal << value << "'";
  return literal;
}

BString Quoted(Money price)
{
  BString literal("'");
  literal << price.Text() << "'";
  return literal;
}

}  // namespace

// Every quote inside doubled: that alone keeps any text (semicolons, keywords, comment marks,
// any bytes) inside the literal. A zero byte would end the statement text early, so the value
// ends at its first one, as a C string would.
BString Quoted(const BString& text)
{
  const char* bytes = text.String();
  BString literal;
  literal += '\'';
  for (const char* c = bytes; *c; c++) {
    if (*c == '\'')
      literal += '\'';
    literal += *c;
  }
  literal += '\'';
  return literal;
}

Stock::Stock(const BString& file, std::chrono::milliseconds busyTimeout)
  : lock("stock"), connection(std::make_unique<SQLiteConnection>(file.String(), busyTimeout))
{
  for (const char* statement : kSchema)
    static_cast<void>(connection->Exec(statement));  // fails on every start but the first: the object exists
}

Stock::~Stock()
{
  connection.reset();
}

Result Stock::ReadTrades(const BString& sql, RecordList<trade_f>* list)
{
  return connection->ExecRows(sql, [list](const SQLiteRow& row) {
    auto* t = new trade_f;
    list->AddItem(t);
    t->id = static_cast<int32>(row.Int(0));
    t->productid = static_cast<int32>(row.Int(1));
    t->prize = Money::FromDouble(row.Double(2));
    t->date = row.Int(3);
    t->number = static_cast<uint32>(row.Int(4));
  });
}

void Stock::CommitOutsideTransaction()
{
  if (!inTransaction)
    static_cast<void>(connection->Exec("COMMIT"));  // fails there, harmlessly (see the header)
}

ResultOf<int> Stock::AddProduct(const product_f& p)
{
  BAutolock hold(lock);

  BString sql("INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) VALUES (");
  sql << Quoted(p.name) << "," << Quoted(p.barcode) << "," << Quoted(p.comment) << "," << Quoted(p.prize) << ","
      << Quoted(p.supplies) << "," << Quoted(p.valid ? 1 : 0) << "," << Quoted(p.insertdate) << ");";
  _debugPrintf("query string %s\n", sql.String());
  const Result inserted = connection->Exec(sql);
  CommitOutsideTransaction();

  // Barcodes are unique within the till, so the barcode finds the new row.
  BString select("SELECT id FROM products WHERE barcode=");
  select << Quoted(p.barcode) << ";";
  const Result readBack = connection->Exec(select);
  int id = -1;
  if (readBack && connection->NumRows() > 0)
    id = std::atoi(connection->GetValue(0, "id").String());
  if (!inserted)
    id = -1;
  _debugPrintf("new id %i\n", id);
  if (!inserted)
    return inserted;
  if (!readBack)
    return readBack;
  if (id < 0)
    return Result::Failed("the new product was not found by its barcode");
  return id;
}

Result Stock::UpdateProduct(unsigned int id, const product_f& p)
{
  BAutolock hold(lock);

  BString sql("UPDATE products ");
  sql << "SET name=" << Quoted(p.name) << " , barcode=" << Quoted(p.barcode) << " , comment=" << Quoted(p.comment)
      << " , prize=" << Quoted(p.prize) << " , supplies=" << Quoted(p.supplies) << " , valid=" << Quoted(p.valid ? 1 : 0)
      << " , insertdate=" << Quoted(p.insertdate) << " WHERE id=" << id;
  Result result = connection->Exec(sql);
  CommitOutsideTransaction();
  return result;
}

ResultOf<int> Stock::AddTrade(const trade_f& t)
{
  BAutolock hold(lock);

  BString sql("INSERT INTO trades (productid, prize, date, number) VALUES (");
  sql << Quoted(t.productid) << "," << Quoted(t.prize) << "," << Quoted(t.date) << "," << Quoted(t.number) << ");";
  const Result inserted = connection->Exec(sql);
  // Read before the COMMIT: a failing statement does not change it, but it is the insert's.
  const int id = inserted ? static_cast<int>(connection->LastInsertRowId()) : -1;
  CommitOutsideTransaction();

  _debugPrintf("new trade id %i\n", id);
  if (!inserted)
    return inserted;
  return id;
}

Result Stock::UpdateTrade(unsigned int id, const trade_f& t)
{
  BAutolock hold(lock);

  BString sql("UPDATE trades ");
  sql << "SET productid=" << Quoted(t.productid) << " " << ", prize=" << Quoted(t.prize) << " "
      << ", date=" << Quoted(t.date) << " " << ", number=" << Quoted(t.number) << " " << "WHERE id=" << id;
  Result result = connection->Exec(sql);
  CommitOutsideTransaction();
  return result;
}

Result Stock::RemoveTrade(unsigned int id)
{
  BAutolock hold(lock);

  BString sql("DELETE FROM trades WHERE id=");
  sql << id;
  Result result = connection->Exec(sql);
  CommitOutsideTransaction();
  return result;
}

Result Stock::Begin()
{
  BAutolock hold(lock);
  // IMMEDIATE takes the write lock at once (waiting for it up to the busy timeout), so no
  // statement of the transaction can meet a lock taken by someone else half-way through.
  if (Result begun = connection->Exec("BEGIN IMMEDIATE"); !begun)
    return begun;
  inTransaction = true;
  return {};
}

Result Stock::Commit()
{
  BAutolock hold(lock);
  if (Result committed = connection->Exec("COMMIT"); !committed) {
    Rollback();
    return committed;
  }
  inTransaction = false;
  return {};
}

void Stock::Rollback()
{
  BAutolock hold(lock);
  // After some failures SQLite has rolled back by itself; this ROLLBACK then fails, harmlessly.
  static_cast<void>(connection->Exec("ROLLBACK"));
  inTransaction = false;
}

Result Stock::CheckFile()
{
  Result same = connection->CheckFileIdentity();
  if (!same)
    _debugPrintf("%s\n", same.Reason().c_str());
  return same;
}

// The loaders read typed columns straight from the statement instead of Exec's table of texts:
// with years of sales that table is millions of separately allocated strings, most of them
// prices that SQLite first formats as text only for them to be parsed back. Integers are the
// column's integer value, which for what the store writes is what atoi of its text gives.
Result Stock::GetProducts(RecordList<product_f>* list)
{
  BAutolock hold(lock);

  return connection->ExecRows("SELECT * FROM products", [list](const SQLiteRow& row) {
    auto* p = new product_f;
    list->AddItem(p);
    p->id = static_cast<int32>(row.Int(0));
    p->name = row.Text(1);
    p->barcode = row.Text(2);
    p->comment = row.Text(3);
    p->prize = Money::FromDouble(row.Double(4));
    p->supplies = static_cast<int32>(row.Int(5));
    p->valid = row.Int(6) != 0;
    p->insertdate = row.Int(7);
  });
}

Result Stock::GetTrades(RecordList<trade_f>* list)
{
  BAutolock hold(lock);

  return ReadTrades("SELECT * FROM trades", list);
}

// Read as the loader reads a product, so that the export writes what a restart would show.
Result Stock::ForEachProductOnSale(const std::function<void(const product_f&)>& onProduct)
{
  BAutolock hold(lock);

  product_f p;
  return connection->ExecRows("SELECT * FROM products WHERE valid != 0 ORDER BY id", [&](const SQLiteRow& row) {
    p.id = static_cast<int32>(row.Int(0));
    p.name = row.Text(1);
    p.barcode = row.Text(2);
    p.comment = row.Text(3);
    p.prize = Money::FromDouble(row.Double(4));
    p.supplies = static_cast<int32>(row.Int(5));
    p.valid = true;
    p.insertdate = row.Int(7);
    onProduct(p);
  });
}

// The baskets as start-up builds them: the lines of one trade time form a basket, lines whose
// product is missing are skipped, baskets come in the order of their first line, lines in id
// order. Sorting a year of lines that way in SQL is slow, so the lines are read once in id order
// and each basket is handed on as soon as its last line (known from a first, index-only pass)
// has been read and every basket begun before it is complete. Only baskets whose lines lie
// between another's are held meanwhile.
Result Stock::ForEachStoredLine(const std::function<void(const StoredLine&)>& onLine)
{
  BAutolock hold(lock);

  std::unordered_map<int64, int32> lastLine;
  Result result = connection->ExecRows("SELECT date, max(id) FROM trades GROUP BY date", [&](const SQLiteRow& row) {
    lastLine[row.Int(0)] = static_cast<int32>(row.Int(1));
  });

  struct Line {
    std::string name;
    std::string barcode;
    Money prize;
    uint32 number;
  };
  struct Basket {
    int64 date;
    bool complete = false;
    std::vector<Line> lines;
  };
  std::deque<Basket> open;  // in the order of their first line
  std::unordered_map<int64, Basket*> openByDate;
  auto handOn = [&] {
    while (!open.empty() && open.front().complete) {
      const Basket& basket = open.front();
      for (const Line& line : basket.lines)
        onLine(StoredLine{basket.date, line.name.c_str(), line.barcode.c_str(), line.prize, line.number});
      openByDate.erase(basket.date);
      open.pop_front();
    }
  };

  if (result) {
    result = connection->ExecRows(
      "SELECT t.id, t.date, p.name, p.barcode, t.prize, t.number, p.id FROM trades t LEFT JOIN products p ON "
      "p.id = t.productid ORDER BY t.id",
      [&](const SQLiteRow& row) {
        const auto id = static_cast<int32>(row.Int(0));
        const int64 date = row.Int(1);
        const bool hasProduct = std::string_view(row.Text(6)).size() > 0;
        auto found = openByDate.find(date);
        Basket* basket = found == openByDate.end() ? nullptr : found->second;
        if (basket == nullptr && hasProduct) {
          basket = &open.emplace_back(Basket{date, false, {}});
          openByDate.emplace(date, basket);
        }
        if (basket == nullptr)
          return;  // a line without its product, in no basket yet
        if (hasProduct) {
          basket->lines.push_back(
            Line{row.Text(2), row.Text(3), Money::FromDouble(row.Double(4)), static_cast<uint32>(row.Int(5))});
        }
        auto last = lastLine.find(date);
        if (last == lastLine.end() || last->second <= id) {
          basket->complete = true;
          handOn();
        }
      });
  }
  if (!result)
    return result;
  // Lines written by someone else between the two passes: what is left is complete now.
  for (Basket& basket : open)
    basket.complete = true;
  handOn();
  return {};
}

ResultOf<int32> Stock::TradeIdFromEnd(int32 count)
{
  BAutolock hold(lock);

  BString sql("SELECT id FROM trades ORDER BY id DESC LIMIT 1 OFFSET ");
  sql << (count > 0 ? count - 1 : 0);
  int32 id = 0;
  if (Result read = connection->ExecRows(sql, [&id](const SQLiteRow& row) { id = static_cast<int32>(row.Int(0)); });
      !read)
    return read;
  return id;
}

ResultOf<int64> Stock::LastTradeDate()
{
  BAutolock hold(lock);

  int64 date = 0;
  if (Result read = connection->ExecRows("SELECT max(date) FROM trades", [&date](const SQLiteRow& row) { date = row.Int(0); });
      !read)
    return read;
  return date;
}

// The lines of the id range are one scan of the row ids; the few other lines of their baskets
// (one that straddles the range's start, an old basket changed later) come through the index on
// date, and the two ascending runs are merged. The second query says "NOT (range)" rather than
// "id < from OR id >= to": with the latter SQLite walks the row ids outside the range, which is
// the whole rest of the table.
Result Stock::GetTradesOfDatesIn(int32 fromId, int32 toId, RecordList<trade_f>* list)
{
  BAutolock hold(lock);

  BString range("id >= ");
  range << fromId;
  if (toId > 0)
    range << " AND id < " << toId;

  RecordList<trade_f> inside;
  RecordList<trade_f> others;
  Result result = ReadTrades(BString("SELECT * FROM trades WHERE ") << range, &inside);
  if (result)
    result = ReadTrades(BString("SELECT * FROM trades WHERE date IN (SELECT date FROM trades WHERE ")
                          << range << ") AND NOT (" << range << ") ORDER BY id",
                        &others);

  int32 a = 0;
  int32 b = 0;
  while (a < inside.CountItems() || b < others.CountItems()) {
    trade_f* x = inside.ItemAt(a);
    trade_f* y = others.ItemAt(b);
    if (y == nullptr || (x != nullptr && x->id < y->id)) {
      list->AddItem(x);
      ++a;
    } else {
      list->AddItem(y);
      ++b;
    }
  }
  // Every trade is list's now.
  inside.ReleaseAll();
  others.ReleaseAll();
  return result;
}

Result Stock::GetTradesOfDate(int64 date, RecordList<trade_f>* list)
{
  BAutolock hold(lock);

  BString sql("SELECT * FROM trades WHERE date = ");
  sql << date << " ORDER BY id";
  return ReadTrades(sql, list);
}

Result Stock::GetTradesBefore(int32 id, int32 count, RecordList<trade_f>* list)
{
  BAutolock hold(lock);

  BString sql("SELECT * FROM trades WHERE id < ");
  sql << id << " ORDER BY id DESC LIMIT " << count;
  return ReadTrades(sql, list);
}
