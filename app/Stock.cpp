#include "app/Stock.h"

#include <cstdlib>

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

// An SQL string literal: in single quotes, every quote inside doubled. That alone keeps any
// text (semicolons, keywords, comment marks, any bytes) inside the literal. A zero byte would
// end the statement text early, so the value ends at its first one, as a C string would.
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

// Numbers are quoted too; the column's type converts them. A float is written as %.2f.
template <typename Number>
BString Quoted(Number value)
{
  BString literal("'");
  literal << value << "'";
  return literal;
}

}  // namespace

Stock::Stock(const BString& file) : lock("stock"), connection(std::make_unique<SQLiteConnection>(file.String()))
{
  for (const char* statement : kSchema)
    connection->Exec(statement);  // fails on every start but the first: the object exists
}

Stock::~Stock()
{
  connection.reset();
}

int Stock::AddProduct(const product_f& p)
{
  BAutolock hold(lock);

  BString sql("INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) VALUES (");
  sql << Quoted(p.name) << "," << Quoted(p.barcode) << "," << Quoted(p.comment) << "," << Quoted(p.prize) << ","
      << Quoted(p.supplies) << "," << Quoted(p.valid ? 1 : 0) << "," << Quoted(p.insertdate) << ");";
  _debugPrintf("query string %s\n", sql.String());
  connection->Exec(sql);
  connection->Exec("COMMIT");

  // Barcodes are unique within the till, so the barcode finds the new row.
  BString select("SELECT id FROM products WHERE barcode=");
  select << Quoted(p.barcode) << ";";
  int id = -1;
  if (connection->Exec(select) == 0 && connection->NumRows() > 0)
    id = std::atoi(connection->GetValue(0, "id").String());
  _debugPrintf("new id %i\n", id);
  return id;
}

void Stock::UpdateProduct(unsigned int id, const product_f& p)
{
  BAutolock hold(lock);

  BString sql("UPDATE products ");
  sql << "SET name=" << Quoted(p.name) << " , barcode=" << Quoted(p.barcode) << " , comment=" << Quoted(p.comment)
      << " , prize=" << Quoted(p.prize) << " , supplies=" << Quoted(p.supplies) << " , valid=" << Quoted(p.valid ? 1 : 0)
      << " , insertdate=" << Quoted(p.insertdate) << " WHERE id=" << id;
  connection->Exec(sql);
  connection->Exec("COMMIT");
}

int Stock::AddTrade(const trade_f& t)
{
  BAutolock hold(lock);

  BString sql("INSERT INTO trades (productid, prize, date, number) VALUES (");
  sql << Quoted(t.productid) << "," << Quoted(t.prize) << "," << Quoted(t.date) << "," << Quoted(t.number) << ");";
  bool inserted = connection->Exec(sql) == 0;
  connection->Exec("COMMIT");

  int id = inserted ? static_cast<int>(connection->LastInsertRowId()) : -1;
  _debugPrintf("new trade id %i\n", id);
  return id;
}

void Stock::UpdateTrade(unsigned int id, const trade_f& t)
{
  BAutolock hold(lock);

  BString sql("UPDATE trades ");
  sql << "SET productid=" << Quoted(t.productid) << " " << ", prize=" << Quoted(t.prize) << " "
      << ", date=" << Quoted(t.date) << " " << ", number=" << Quoted(t.number) << " " << "WHERE id=" << id;
  connection->Exec(sql);
  connection->Exec("COMMIT");
}

void Stock::RemoveTrade(unsigned int id)
{
  BAutolock hold(lock);

  BString sql("DELETE FROM trades WHERE id=");
  sql << id;
  connection->Exec(sql);
  connection->Exec("COMMIT");
}

// The loaders read typed columns straight from the statement instead of Exec's table of texts:
// with years of sales that table is millions of separately allocated strings, most of them
// prices that SQLite first formats as text only for them to be parsed back. Integers are the
// column's integer value, which for what the store writes is what atoi of its text gives.
void Stock::GetProducts(BList* list)
{
  BAutolock hold(lock);

  connection->ExecRows("SELECT * FROM products", [list](const SQLiteRow& row) {
    auto* p = new product_f;
    list->AddItem(p);
    p->id = static_cast<int32>(row.Int(0));
    p->name = row.Text(1);
    p->barcode = row.Text(2);
    p->comment = row.Text(3);
    p->prize = static_cast<float>(row.Double(4));
    p->supplies = static_cast<int32>(row.Int(5));
    p->valid = row.Int(6) != 0;
    p->insertdate = static_cast<int32>(row.Int(7));
  });
}

void Stock::GetTrades(BList* list)
{
  BAutolock hold(lock);

  connection->ExecRows("SELECT * FROM trades", [list](const SQLiteRow& row) {
    auto* t = new trade_f;
    list->AddItem(t);
    t->id = static_cast<int32>(row.Int(0));
    t->productid = static_cast<int32>(row.Int(1));
    t->prize = static_cast<float>(row.Double(2));
    t->date = static_cast<int32>(row.Int(3));
    t->number = static_cast<uint32>(row.Int(4));
  });
}
