// The three export files written on quitting: products, takings per day, and every sale line.
// They are written from what the database holds, so they show what is stored (a stored sale
// with changes not stored yet is written as stored, lines never stored are left out), whatever
// the till holds in memory.
//
// The export is the longer half of the day's end, so it goes at the pace of reading the
// database: through a read-only connection of its own, the products once (kept by id for the
// lines), then the sale lines in one query in the order they are written (baskets by their
// trade time, which is the order the till pages through them, lines by id), every row built
// straight into the file's buffer, amounts in whole cents. Nothing is held per sale: memory
// stays the same at any size of history.

#include "app/TableExport.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ExportFile.h"
#include "app/ExportFormat.h"
#include "app/FileDescriptor.h"
#include "app/LocalMinutes.h"
#include "app/ShopMember.h"
#include "app/shop/ExportSource.h"
#include "kit/kernel/OS.h"

namespace {

using exportformat::AppendCents;
using exportformat::AppendField;
using exportformat::AppendInteger;
using exportformat::CentsOf;

// How often the export says how far it is: every so many lines.
constexpr std::int64_t kLinesPerProgress = 1 << 16;

// A read-only connection and one read transaction over all of the export's queries, so that the
// three files show one state of the database.
class Reader {
public:
  explicit Reader(const char* path)
  {
    if (sqlite3_open_v2(path, &fDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      Fail();
      return;
    }
    sqlite3_busy_timeout(fDb, 10000);
    Exec("BEGIN");
  }
  ~Reader()
  {
    sqlite3_finalize(fStatement);
    if (fDb != nullptr)
      sqlite3_exec(fDb, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(fDb);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Ok() const { return fError.empty(); }
  const std::string& Error() const { return fError; }

  bool Prepare(const char* sql)
  {
    sqlite3_finalize(fStatement);
    fStatement = nullptr;
    if (Ok() && sqlite3_prepare_v2(fDb, sql, -1, &fStatement, nullptr) != SQLITE_OK)
      Fail();
    return Ok();
  }
  // The next row of the prepared query; false at its end or on a failure (then Ok() is false).
  bool Step()
  {
    if (!Ok())
      return false;
    const int rc = sqlite3_step(fStatement);
    if (rc == SQLITE_ROW)
      return true;
    if (rc != SQLITE_DONE)
      Fail();
    return false;
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(fStatement, column); }
  double Double(int column) const { return sqlite3_column_double(fStatement, column); }
  std::string_view Text(int column) const
  {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(fStatement, column));
    return text != nullptr ? std::string_view(text, size_t(sqlite3_column_bytes(fStatement, column))) : "";
  }

private:
  void Exec(const char* sql)
  {
    if (sqlite3_exec(fDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail();
  }
  void Fail() { fError = fDb != nullptr ? sqlite3_errmsg(fDb) : "out of memory"; }

  sqlite3* fDb = nullptr;
  sqlite3_stmt* fStatement = nullptr;
  std::string fError;
};

// What a sale line needs of its product: the name and barcode as the row writes them.
struct SoldProduct {
  std::string fields;  // "name\tbarcode\t"
  bool present = false;
};

// The products by id. Ids are given one after the other, so they index a table; a database
// whose ids lie far apart (given by hand) falls back to a hash. Either holds one entry per
// product, never one per sale.
class SoldProducts {
public:
  SoldProduct& Add(std::int64_t id)
  {
    if (id >= 0 && id < kDenseLimit) {
      if (size_t(id) >= fDense.size())
        fDense.resize(size_t(id) + 1);
      return fDense[size_t(id)];
    }
    return fSparse[id];
  }
  const SoldProduct* Find(std::int64_t id) const
  {
    if (id >= 0 && size_t(id) < fDense.size())
      return fDense[size_t(id)].present ? &fDense[size_t(id)] : nullptr;
    auto found = fSparse.find(id);
    return found != fSparse.end() ? &found->second : nullptr;
  }

private:
  static constexpr std::int64_t kDenseLimit = 1 << 22;
  std::vector<SoldProduct> fDense;
  std::unordered_map<std::int64_t, SoldProduct> fSparse;
};

enum ProductColumn { kId, kBarcode, kName, kComment, kPrize, kSupplies, kValid, kInsertDate };
enum LineColumn { kDate, kProductId, kLinePrize, kNumber, kTill };

// The products as the loader reads them: `valid` is the column's integer value (so 'abc', 0.5
// and '0abc' are withdrawn), the stock count a 32-bit number. Every product, withdrawn ones
// too, is kept for the sale lines.
void WriteProducts(Reader& db, ExportFile& file, LocalMinutes& clock, SoldProducts* sold)
{
  std::string& out = file.Out();
  out += "Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n";
  if (!db.Prepare("SELECT id, barcode, name, comment, prize, supplies, valid, insertdate FROM products ORDER BY id"))
    return;
  while (db.Step()) {
    SoldProduct& product = sold->Add(db.Int(kId));
    if (!product.present) {  // the first of an id, as the loader keeps it
      product.present = true;
      AppendField(product.fields, db.Text(kName));
      product.fields += '\t';
      AppendField(product.fields, db.Text(kBarcode));
      product.fields += '\t';
    }
    if (db.Int(kValid) == 0)
      continue;
    AppendField(out, db.Text(kBarcode));
    out += '\t';
    AppendField(out, db.Text(kName));
    out += '\t';
    AppendField(out, db.Text(kComment));
    out += '\t';
    AppendCents(out, CentsOf(db.Double(kPrize)));
    out += '\t';
    AppendInteger(out, static_cast<int32>(db.Int(kSupplies)));
    out += '\t';
    out += clock.At(db.Int(kInsertDate)).dateTime;
    out += '\n';
    file.Flush();
  }
}

// Every basket in the order of its trade time, lines in id order, each followed by its sum; a day
// row whenever the day changes from one basket to the next. The order comes from the index on
// the trade time, so no basket is held.
void WriteSales(Reader& db, const ExportSource& source, const SoldProducts& sold, ExportFile& days,
                ExportFile& details, LocalMinutes& clock, const std::function<void(double)>& progress)
{
  std::string& dayOut = days.Out();
  std::string& out = details.Out();
  dayOut += "Tag\tSumme\n";
  out += "Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n";

  std::int64_t expected = 0;
  if (progress && db.Prepare("SELECT max(id) FROM trades") && db.Step())
    expected = db.Int(0);
  // A shop's lines name their till last, so that the columns before keep their meaning; the
  // baskets of the tills are told apart by till as well as by time.
  if (!db.Prepare(source.LinesNameTheirTill()
                    ? "SELECT date, productid, prize, number, till FROM trades ORDER BY date, till, id"
                    : "SELECT date, productid, prize, number FROM trades ORDER BY date, id"))
    return;
  std::string basketTill;

  bool basketOpen = false;
  std::int64_t basketTime = 0;
  std::int64_t basketCents = 0;
  bool dayOpen = false;
  int dayYear = 0;
  int dayOfYear = 0;
  std::int64_t dayCents = 0;
  std::string dayDate;
  auto writeDay = [&] {
    dayOut += dayDate;
    dayOut += '\t';
    AppendCents(dayOut, dayCents);
    dayOut += '\n';
  };
  auto closeBasket = [&] {
    out += "Summe\t";
    AppendCents(out, basketCents);
    out += "\n\n";
    dayCents += basketCents;
  };

  std::int64_t read = 0;
  while (db.Step()) {
    if (progress && ++read % kLinesPerProgress == 0 && expected > 0)
      progress(double(read) / double(expected));
    const std::int64_t date = db.Int(kDate);
    const SoldProduct* product = sold.Find(db.Int(kProductId));
    // A line whose product is gone is left out. A line dated before its product was first
    // stored is kept: a till whose clock went back (a flat clock battery), or a till that joined
    // a shop server whose product came first from another till, sold it then.
    if (product == nullptr)
      continue;
    const LocalMinutes::Minute& minute = clock.At(date);
    const std::string_view till = source.LinesNameTheirTill() ? db.Text(kTill) : source.TillName();
    if (!basketOpen || date != basketTime || till != basketTill) {
      if (basketOpen)
        closeBasket();
      basketOpen = true;
      basketTime = date;
      basketTill = till;
      basketCents = 0;
      const bool sameDay = dayOpen && minute.year == dayYear && minute.dayOfYear == dayOfYear;
      if (dayOpen && !sameDay)
        writeDay();
      if (!sameDay) {
        dayOpen = true;
        dayYear = minute.year;
        dayOfYear = minute.dayOfYear;
        dayCents = 0;
        dayDate = minute.date;
      }
    }
    const std::int64_t cents = CentsOf(db.Double(kLinePrize));
    const auto number = static_cast<uint32>(db.Int(kNumber));
    basketCents += cents * number;
    out += minute.dateTime;
    out += '\t';
    out += product->fields;
    AppendCents(out, cents);
    out += '\t';
    AppendInteger(out, number);
    if (source.NamesTills()) {
      out += '\t';
      AppendField(out, till);
    }
    out += '\n';
    details.Flush();
    days.Flush();
  }
  if (basketOpen)
    closeBasket();
  if (dayOpen)
    writeDay();
}

}  // namespace

TableExport::TableExport(const BString& directory, const std::function<int(const char* path)>& openFile,
                         ShopMember& shop)
  : fDirectory(directory), fOpenFile(openFile), fShop(shop)
{
}

Result TableExport::Write(const std::function<void(double done)>& progress)
{
  LocalMinutes clock;
  const LocalMinutes::Minute& now = clock.At(static_cast<std::int64_t>(real_time_clock()));
  // "19_12_2005_14-5": the date and time of the minute with "_" and "-" for "." and ":".
  std::string stamp = now.dateTime;
  for (char& c : stamp)
    c = c == '.' || c == ' ' ? '_' : c == ':' ? '-' : c;
  const std::string base = std::string(fDirectory.String()) + "/";

  ExportFile products(base + "Produkte_" + stamp + ".cvs", fOpenFile);
  ExportFile days(base + "Verkaeufe_" + stamp + ".cvs", fOpenFile);
  ExportFile details(base + "Verkaeufe_Detailiert_" + stamp + ".cvs", fOpenFile);
  auto failed = [](const char* why) { return Result::Failed(why); };
  auto fileError = [&] {
    for (ExportFile* file : {&products, &days, &details})
      if (file->Error() != 0)
        return file->Error();
    return 0;
  };
  if (int error = fileError())
    return failed(std::strerror(error));

  const ResultOf<ExportSource> source = fShop.ExportSourceFor();
  if (!source)
    return source;
  {
    Reader db(source.Value().File().c_str());
    SoldProducts sold;
    WriteProducts(db, products, clock, &sold);
    WriteSales(db, source.Value(), sold, days, details, clock, progress);
    if (!db.Ok())
      return failed(db.Error().c_str());
  }

  // Each file keeps its failure (Error), looked at for all three at once.
  for (ExportFile* file : {&products, &days, &details})
    file->Finish();
  if (int error = fileError())
    return failed(std::strerror(error));
  for (ExportFile* file : {&products, &days, &details})
    if (!file->Rename())
      return failed(std::strerror(file->Error()));

  // The new names must reach the disk too.
  SyncDirectory(fDirectory.Std());
  return Result();
}
