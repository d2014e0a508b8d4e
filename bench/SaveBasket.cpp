// Saving a basket on a database file: TradeApp::SaveBasket, against the same rows written in one
// transaction through SQLite directly, in the same run.
//
//   bench_SaveBasket [rounds]   (25 by default)
//
// For baskets of 1, 20 and 100 lines, each round sells that many different products into a new
// basket and saves it (every line an insert and a product row), then changes every count and
// saves again (every line an update), then removes every line and saves (every line a delete).
// Reported per save: the time, the SQL statements it ran (counted from the store's trace,
// "SQLiteConnection::Exec(") and the syncs it asked the file system for (xSync calls through a
// counting VFS put in front of SQLite's default one, each one fdatasync or fsync of a file, and
// deletions that ask for the directory to be synced, each one fsync of the directory).
// The direct writer runs the insert save's statements (BEGIN IMMEDIATE, an INSERT and an UPDATE
// per line, COMMIT) with sqlite3_exec on a copy of the same database, each time right after the
// till's insert save, so that both meet the same load on the disk.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "tests/support/ForwardingVfs.h"

namespace {

// --- A VFS that counts the syncs of every file and passes everything else on. ---

std::atomic<long> gSyncs{0};
sqlite3_vfs* gBase = nullptr;

int Sync(sqlite3_file* f, int flags)
{
  gSyncs++;
  return RealFile(f)->pMethods->xSync(RealFile(f), flags);
}

// Every call passed on; syncs are counted.
const sqlite3_io_methods kCountingMethods = [] {
  sqlite3_io_methods methods = ForwardingMethods();
  methods.xSync = Sync;
  return methods;
}();

int Delete(sqlite3_vfs*, const char* name, int syncDirectory)
{
  if (syncDirectory)
    gSyncs++;
  return gBase->xDelete(gBase, name, syncDirectory);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
  return OpenBehindFront(gBase, int(sizeof(ForwardingFile)), name, file, flags, outFlags, &kCountingMethods);
}

void InstallCountingVfs()
{
  static sqlite3_vfs counting;
  gBase = sqlite3_vfs_find(nullptr);
  counting = FrontOf(gBase, "counting", int(sizeof(ForwardingFile)));
  counting.xOpen = Open;
  counting.xDelete = Delete;
  sqlite3_vfs_register(&counting, 1);
}

// --- Measuring ---

// Standard output into a file for a scope; Count() then tells how often a text was written.
class CapturedStdout {
public:
  explicit CapturedStdout(const std::string& file) : fFile(file)
  {
    std::fflush(stdout);
    fSaved = dup(STDOUT_FILENO);
    int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    close(out);
  }
  ~CapturedStdout() { Restore(); }
  void Restore()
  {
    if (fSaved < 0)
      return;
    std::fflush(stdout);
    dup2(fSaved, STDOUT_FILENO);
    close(fSaved);
    fSaved = -1;
  }
  long Count(const std::string& text)
  {
    Restore();
    FILE* in = std::fopen(fFile.c_str(), "rb");
    std::string contents;
    char buffer[65536];
    size_t got;
    while (in && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      contents.append(buffer, got);
    if (in)
      std::fclose(in);
    long count = 0;
    for (size_t at = contents.find(text); at != std::string::npos; at = contents.find(text, at + 1))
      count++;
    return count;
  }

private:
  std::string fFile;
  int fSaved = -1;
};

struct Figures {
  std::vector<double> seconds;
  std::vector<long> syncs;
  long statements = 0;

  double Median() const
  {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  void Print(const char* kind, int lines) const
  {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const auto [fewest, most] = std::minmax_element(syncs.begin(), syncs.end());
    std::printf("%-22s %3d lines: median %7.2f ms, min %7.2f ms, max %7.2f ms; syncs per save %ld..%ld",
                kind, lines, sorted[sorted.size() / 2] * 1e3, sorted.front() * 1e3, sorted.back() * 1e3, *fewest,
                *most);
    if (statements > 0)
      std::printf(", %ld SQL statements per save", statements / static_cast<long>(seconds.size()));
    std::printf("\n");
  }
};

constexpr int kProducts = 1000;

// The products sold: none of the withdrawn ones (every 50th), which a scan would first store.
int ProductId(int index)
{
  const int onSale = kProducts - kProducts / 50;
  const int n = index % onSale;
  return n + n / 49 + 1;
}

std::string BarcodeOf(int id)
{
  return bench::Barcode(4000000000000LL + id);
}

// The insert save's statements for the same rows, in one transaction, straight through SQLite.
class DirectWriter {
public:
  explicit DirectWriter(const std::string& file)
  {
    bench::CheckSQLite(sqlite3_open(file.c_str(), &db), db, "open");
    for (int id = 1; id <= kProducts; id++)
      supplies[size_t(id)] = 100 - id % 250;
  }
  ~DirectWriter() { sqlite3_close(db); }

  void Insert(int lines, int round, Figures& figures)
  {
    char sql[512];
    const int32 tradeTime = 1800000000 + round;
    const long syncsBefore = gSyncs.load();
    const auto start = std::chrono::steady_clock::now();
    bench::CheckSQLite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    for (int i = 0; i < lines; i++) {
      const int id = ProductId(round * lines + i);
      const double prize = static_cast<double>((id % 1000) + 1) / 100.0 + 0.5;
      std::snprintf(sql, sizeof sql,
                    "INSERT INTO trades (productid, prize, date, number) VALUES ('%d','%.2f','%d','%u');", id, prize,
                    tradeTime, 1u);
      bench::CheckSQLite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, "insert");
      supplies[size_t(id)] -= 1;
      std::snprintf(sql, sizeof sql,
                    "UPDATE products SET name='Produkt %d' , barcode='%s' , comment='Beschreibung von Produkt %d' , "
                    "prize='%.2f' , supplies='%d' , valid='1' , insertdate='%d' WHERE id=%d",
                    id, BarcodeOf(id).c_str(), id, prize, supplies[size_t(id)], 1600000000 + id, id);
      bench::CheckSQLite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, "update");
    }
    bench::CheckSQLite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    figures.seconds.push_back(bench::SecondsSince(start));
    figures.syncs.push_back(gSyncs.load() - syncsBefore);
  }

private:
  sqlite3* db = nullptr;
  std::vector<int> supplies = std::vector<int>(kProducts + 1);
};

}  // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 25;
  InstallCountingVfs();

  for (int lines : {1, 20, 100}) {
    bench::ScratchDir dir;
    bench::WriteTillConfig(dir.Path());
    bench::FillSize size;
    size.products = kProducts;
    size.trades = 100000;
    bench::FillDatabase(dir.File("ladora.db"), size);
    std::filesystem::copy_file(dir.File("ladora.db"), dir.File("direct.db"));

    std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());
    DirectWriter writer(dir.File("direct.db"));
    Figures inserts, updates, deletes, direct;
    const std::string trace = dir.File("trace.txt");
    for (int round = 0; round < rounds; round++) {
      const int32 tradeTime = 1700000000 + round;
      {
        bench::QuietStdout quiet;
        for (int i = 0; i < lines; i++)
          app->SellProduct(BarcodeOf(ProductId(round * lines + i)).c_str(), tradeTime);
      }
      basket_f* basket = app->FindBasket(tradeTime);

      auto timed = [&](Figures& figures) {
        CapturedStdout capture(trace);
        const long syncsBefore = gSyncs.load();
        auto start = std::chrono::steady_clock::now();
        if (!app->SaveBasket(basket)) {
          std::fprintf(stderr, "a save failed\n");
          std::exit(1);
        }
        figures.seconds.push_back(bench::SecondsSince(start));
        figures.syncs.push_back(gSyncs.load() - syncsBefore);
        figures.statements += capture.Count("SQLiteConnection::Exec(");
      };

      // Right after each other, so that both meet the same load on the disk.
      timed(inserts);
      writer.Insert(lines, round, direct);
      for (int i = 0; i < lines; i++)
        app->UpdateTrade(basket->LineAt(i), 3);
      timed(updates);
      for (int i = 0; i < lines; i++)
        app->RemoveTrade(basket->LineAt(i));
      timed(deletes);  // empties and deletes the basket
    }
    app.reset();

    inserts.Print("till, insert save", lines);
    updates.Print("till, update save", lines);
    deletes.Print("till, delete save", lines);
    direct.Print("SQLite directly, insert", lines);
    std::printf("%27s insert save / direct: %.2f x (median)\n\n", "", inserts.Median() / direct.Median());
  }
  return 0;
}
