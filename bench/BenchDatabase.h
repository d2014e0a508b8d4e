#pragma once

// Helpers for benchmarks that need a filled store: a temporary directory, a database with the
// store's own schema filled quickly with products and trades, and a way to keep the SQL trace
// out of the measurement output. Header-only so that any bench/*.cpp can include it.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Stock.h"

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

struct FillSize {
  int products = 10000;
  int trades = 1000000;
  int linesPerBasket = 3;  // trades that share one trade time
};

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
    std::string barcode = "B" + std::to_string(4000000000000LL + id);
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

}  // namespace bench
