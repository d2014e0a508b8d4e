// Benchmark helpers for a filled store: a scratch directory, a quickly filled database, measurements.

#pragma once

// Helpers for benchmarks that need a filled store: a temporary directory, a database with the
// store's own schema filled quickly with products and trades, a way to keep the SQL trace out of
// the measurement output, and measurements in a child process of their own (time, peak memory)
// with the plain scan and the store's load to compare. Header-only so that any bench/*.cpp can
// include it.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "app/Records.h"
#include "app/Stock.h"
#include "kit/support/List.h"

namespace bench {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when the object goes.
class ScratchDir {
public:
  ScratchDir()
  {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ladora-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
      throw std::runtime_error("cannot create a temporary directory");
    fPath = buffer.data();
  }
  ~ScratchDir()
  {
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return fPath; }
  std::string File(const std::string& name) const { return fPath + "/" + name; }

private:
  std::string fPath;
};

// Sends standard output to /dev/null for a scope: the store traces every statement.
class QuietStdout {
public:
  QuietStdout()
  {
    std::fflush(stdout);
    fSaved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout()
  {
    std::fflush(stdout);
    dup2(fSaved, STDOUT_FILENO);
    close(fSaved);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

private:
  int fSaved;
};

// "B" and the number: the barcodes FillDatabase gives. Appended rather than written as
// "B" + std::to_string(...): GCC 12 warns wrongly (-Wrestrict) about that operator+ once inlined.
inline std::string Barcode(long long number)
{
  std::string barcode = "B";
  barcode += std::to_string(number);
  return barcode;
}

struct FillSize {
  int products = 10000;
  int trades = 1000000;
  int linesPerBasket = 3;  // trades that share one trade time
};

// The size from the command line, "[products [trades [linesPerBasket]]]", over the defaults in
// size.
inline FillSize ReadFillSize(int argc, char** argv, FillSize size)
{
  if (argc > 1)
    size.products = std::atoi(argv[1]);
  if (argc > 2)
    size.trades = std::atoi(argv[2]);
  if (argc > 3)
    size.linesPerBasket = std::atoi(argv[3]);
  return size;
}

// A list of trade counts from one argument, "1000000,3000000,10000000"; `fallback` when the
// argument is missing.
inline std::vector<int> ReadTradeCounts(int argc, char** argv, int index, std::vector<int> fallback)
{
  if (argc <= index)
    return fallback;
  std::vector<int> counts;
  std::string text = argv[index];
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find(',', begin);
    if (end == std::string::npos)
      end = text.size();
    if (end > begin)
      counts.push_back(std::atoi(text.substr(begin, end - begin).c_str()));
    begin = end + 1;
  }
  return counts.empty() ? fallback : counts;
}

// Smallest, middle and largest of a set of timings.
struct Spread {
  double min = -1;
  double median = -1;
  double max = -1;
};

inline Spread SpreadOf(std::vector<double> values)
{
  if (values.empty())
    return {};
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

inline void CheckSQLite(int rc, sqlite3* db, const char* what)
{
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Creates the store's schema in `path` (through Stock itself) and fills it in one transaction:
// products with barcodes "B<id>", trades grouped into baskets of consecutive trade times, each
// line for a product that exists. Deterministic for a given size.
inline void FillDatabase(const std::string& path, const FillSize& size = {})
{
  {
    QuietStdout quiet;
    Stock schema(BString(path.c_str()));
  }
  sqlite3* db = nullptr;
  CheckSQLite(sqlite3_open(path.c_str(), &db), db, "open");
  CheckSQLite(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");

  sqlite3_stmt* insert = nullptr;
  CheckSQLite(sqlite3_prepare_v2(db,
                                 "INSERT INTO products (id, name, barcode, comment, prize, supplies, valid, insertdate) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr),
              db, "prepare products");
  for (int id = 1; id <= size.products; id++) {
    std::string name = "Produkt " + std::to_string(id);
    std::string barcode = Barcode(4000000000000LL + id);
    std::string comment = "Beschreibung von Produkt " + std::to_string(id);
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, barcode.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, comment.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 5, static_cast<double>((id % 1000) + 1) / 100.0 + 0.5);
    sqlite3_bind_int(insert, 6, 100 - id % 250);
    sqlite3_bind_int(insert, 7, id % 50 != 0);
    sqlite3_bind_int(insert, 8, 1600000000 + id);
    CheckSQLite(sqlite3_step(insert), db, "insert product");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);

  CheckSQLite(
    sqlite3_prepare_v2(db, "INSERT INTO trades (productid, prize, date, number) VALUES (?, ?, ?, ?)", -1, &insert,
                       nullptr),
    db, "prepare trades");
  unsigned state = 12345;
  for (int i = 0; i < size.trades; i++) {
    state = state * 1103515245u + 12345u;
    int productId = size.products > 0 ? static_cast<int>((state >> 8) % size.products) + 1 : 1;
    sqlite3_bind_int(insert, 1, productId);
    sqlite3_bind_double(insert, 2, static_cast<double>((productId % 1000) + 1) / 100.0 + 0.5);
    sqlite3_bind_int(insert, 3, 1600000000 + i / (size.linesPerBasket > 0 ? size.linesPerBasket : 1) * 7);
    sqlite3_bind_int(insert, 4, static_cast<int>((state >> 20) % 5) + 1);
    CheckSQLite(sqlite3_step(insert), db, "insert trade");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  CheckSQLite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident set of this process so far, in KiB.
inline long PeakRssKiB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One measured piece of work: the time it took, the peak resident set of the process it ran in,
// and how many rows, records or baskets it went through.
struct Measurement {
  double seconds = 0;
  long peakKiB = 0;
  long long count = 0;
};

// Runs work in a forked child, so that its time and peak memory are its own; work returns a
// plain struct with a member peakKiB (such as Measurement), which comes back through a pipe with
// the child's peak filled in. A child that fails ends the benchmark with status 2.
template <typename Work>
auto InChild(Work work) -> decltype(work())
{
  using Result = decltype(work());
  static_assert(std::is_trivially_copyable_v<Result>, "the result travels through a pipe as bytes");
  int channel[2];
  if (pipe(channel) != 0)
    std::exit(2);
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Result result = work();
    result.peakKiB = PeakRssKiB();
    ssize_t written = write(channel[1], &result, sizeof result);
    _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
  }
  close(channel[1]);
  Result result{};
  ssize_t got = read(channel[0], &result, sizeof result);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof result) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a measurement in a child process failed\n");
    std::exit(2);
  }
  return result;
}

// FillDatabase in a child process: a forked child starts with the peak of its parent, so the
// memory of the fill would otherwise count in every measurement forked after it. Returns the
// seconds the fill took.
//
// With LADORA_BENCH_CACHE set to a directory, a database filled once for a size is kept there
// ("fill-<products>-<trades>-<lines>.db") and copied on later runs: filling 10,000,000 trades
// takes minutes. The benchmarks that use it only read the database.
inline double FillDatabaseApart(const std::string& path, const FillSize& size = {})
{
  auto start = std::chrono::steady_clock::now();
  const char* cache = std::getenv("LADORA_BENCH_CACHE");
  std::string kept;
  if (cache && *cache)
    kept = std::string(cache) + "/fill-" + std::to_string(size.products) + "-" + std::to_string(size.trades) + "-" +
           std::to_string(size.linesPerBasket) + ".db";
  if (!kept.empty() && std::filesystem::exists(kept)) {
    std::filesystem::copy_file(kept, path, std::filesystem::copy_options::overwrite_existing);
    return SecondsSince(start);
  }
  InChild([&] {
    FillDatabase(path, size);
    return Measurement{};
  });
  if (!kept.empty()) {
    std::filesystem::create_directories(cache);
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
  }
  return SecondsSince(start);
}

// How PlainScan reads the columns: each in the type it is stored in, or every one as text (the
// conversions a loader pays that takes each value as a string).
enum class ScanColumns { kTyped, kAsText };

// The plain scan that a load of the store is held against: a prepared "SELECT * FROM" of both
// tables stepped with sqlite3_step, every column of every row read. Typed reads take each
// column's type from the first row, as a loader that knows its schema reads them.
inline Measurement PlainScan(const std::string& path, ScanColumns read)
{
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  auto start = std::chrono::steady_clock::now();
  Measurement m;
  unsigned long long checksum = 0;
  for (const char* sql : {"SELECT * FROM products", "SELECT * FROM trades"}) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::vector<int> types;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (types.empty())
        for (int column = 0; column < sqlite3_column_count(statement); column++)
          types.push_back(read == ScanColumns::kAsText ? SQLITE_TEXT : sqlite3_column_type(statement, column));
      for (int column = 0; column < static_cast<int>(types.size()); column++) {
        const int type = types[size_t(column)];
        if (type == SQLITE_INTEGER)
          checksum += static_cast<unsigned>(sqlite3_column_int(statement, column));
        else if (type == SQLITE_FLOAT)
          checksum += static_cast<unsigned long long>(sqlite3_column_double(statement, column) * 100);
        else
          checksum += static_cast<unsigned>(sqlite3_column_bytes(statement, column)) +
                      (sqlite3_column_text(statement, column) != nullptr);
      }
      m.count++;
    }
    sqlite3_finalize(statement);
  }
  m.seconds = SecondsSince(start);
  sqlite3_close(db);
  if (checksum == 42)
    std::fprintf(stderr, "unlikely\n");  // keeps the reads from being optimised away
  return m;
}

// Stock::GetProducts + Stock::GetTrades on an opened store: the records built (typed columns
// through SQLiteConnection::ExecRows), not yet grouped into baskets. Times the two loads only.
inline Measurement LoadStore(const std::string& path)
{
  QuietStdout quiet;
  Stock stock(BString(path.c_str()));
  RecordList<product_f> products;
  RecordList<trade_f> trades;
  auto start = std::chrono::steady_clock::now();
  Result read = stock.GetProducts(&products);
  if (read)
    read = stock.GetTrades(&trades);
  if (!read) {
    std::fprintf(stderr, "the store could not be read: %s\n", read.Reason().c_str());
    std::exit(2);
  }
  return Measurement{SecondsSince(start), 0, products.CountItems() + static_cast<long long>(trades.CountItems())};
}

}  // namespace bench
