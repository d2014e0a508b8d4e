// The backup's test fixture: a till's database with sales to copy, a clock, and helpers that store
// baskets while a copy is taken.

#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Backup.h"
#include "app/Stock.h"
#include "kit/app/AppDefs.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"

// 21 December 2026, 08:05:09 UTC: 09:05:09 in the test clock's central European zone.
constexpr uint32 kWinterMorning = 1797840309;
constexpr int kLinesPerBasket = 5;

inline std::vector<std::string> FilesIn(const std::string& directory)
{
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A connection of the test's own to a database file.
class Db {
public:
  explicit Db(const std::string& path)
  {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &fDb, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
    sqlite3_busy_timeout(fDb, 10000);
  }
  ~Db() { sqlite3_close(fDb); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  bool Exec(const std::string& sql) { return sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql)
  {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(fDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      return {"prepare failed: " + std::string(sqlite3_errmsg(fDb))};
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    return values;
  }
  std::string One(const std::string& sql)
  {
    auto values = Column(sql);
    return values.empty() ? "" : values.front();
  }

private:
  sqlite3* fDb = nullptr;
};

// A basket of kLinesPerBasket lines stored in one transaction, as a basket save is, with the
// stock counts lowered in the same transaction.
inline bool StoreBasket(Db& db, int32 tradeTime)
{
  std::string sql = "BEGIN;";
  for (int line = 0; line < kLinesPerBasket; ++line) {
    sql += "INSERT INTO trades (productid, prize, date, number) VALUES (" + std::to_string(line + 1) + ", 1.50, " +
           std::to_string(tradeTime) + ", 1);";
    sql += "UPDATE products SET supplies = supplies - 1 WHERE id = " + std::to_string(line + 1) + ";";
  }
  sql += "COMMIT;";
  return db.Exec(sql);
}

// Copies taken a second apart on the test clock while sales are being stored beside them (stored
// counts those stored so far), until three copies were taken while a sale was stored or 300 were
// taken. Each copy must be a sound database, and checkCopy checks what it holds. *overlapping:
// how many copies were taken while a sale was stored.
inline void CopyWhileStoring(Backup& backup, TestClock& clock, const std::atomic<int32>& stored,
                      const std::function<void(Db& copy, const std::string& made)>& checkCopy, int* overlapping)
{
  *overlapping = 0;
  for (int attempt = 0; attempt < 300 && *overlapping < 3; ++attempt) {
    clock.Advance(1);
    const int32 before = stored.load();
    std::string made;
    ASSERT_TRUE(Succeeded(backup.TakeNow(), &made));
    if (stored.load() > before)
      ++*overlapping;
    Db copy(made);
    ASSERT_EQ(copy.One("PRAGMA integrity_check"), "ok") << made;
    checkCopy(copy, made);
  }
}

class BackupTest : public ::testing::Test {
public:
  BackupTest()
  {
    Stock stock(database);  // the till's schema
    for (int i = 1; i <= kLinesPerBasket; ++i)
      EXPECT_GT(ValueOf(stock.AddProduct(MakeProduct("Ware " + std::to_string(i), "40" + std::to_string(i), 1.5f, 1000000))), 0);
  }

  // Enough stored baskets that a copy takes many steps.
  void FillBaskets(int count)
  {
    Db db(database);
    std::string sql = "BEGIN;";
    for (int basket = 0; basket < count; ++basket)
      for (int line = 0; line < kLinesPerBasket; ++line)
        sql += "INSERT INTO trades (productid, prize, date, number) VALUES (" + std::to_string(line + 1) +
               ", 1.50, " + std::to_string(1000 + basket) + ", 1);";
    sql += "COMMIT;";
    ASSERT_TRUE(db.Exec(sql));
  }

  TempDir dir;
  std::string database = dir.File("ladora.db");
  std::string backups = dir.File("backup");
};
