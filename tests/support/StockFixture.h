// The store's test fixture: a store on a fresh database file with its trace captured, and helpers
// that read the file's schema and compare products.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Stock.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Price.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"
#include "tests/support/Trace.h"

// The schema as SQLite reports it: per table its columns (name, declared type in capitals, primary
// key), and per column one index named after table and column.
using Rows = std::vector<std::vector<std::string>>;
const Rows kProductColumns = {{"id", "INTEGER", "1"},     {"name", "TEXT", "0"},     {"barcode", "TEXT", "0"},
                              {"comment", "TEXT", "0"},   {"prize", "FLOAT", "0"},   {"supplies", "INTEGER", "0"},
                              {"valid", "INTEGER", "0"},  {"insertdate", "DATE", "0"}};
const Rows kTradeColumns = {{"id", "INTEGER", "1"},
                            {"productid", "INTEGER", "0"},
                            {"prize", "FLOAT", "0"},
                            {"date", "DATETIME", "0"},
                            {"number", "INTEGER", "0"}};
constexpr size_t kSchemaStatements = 2 + 8 + 5;  // two tables, an index per column

inline Rows Columns(const std::string& file, const std::string& table)
{
  return QueryRows(file, "SELECT name, upper(type), pk FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Each index of the table with the one column it covers.
inline Rows Indexes(const std::string& file, const std::string& table)
{
  return QueryRows(file, "SELECT l.name, i.name FROM pragma_index_list('" + table +
                           "') AS l, pragma_index_info(l.name) AS i WHERE l.origin = 'c' ORDER BY i.name");
}

inline Rows ExpectedIndexes(const std::string& table, const Rows& columns)
{
  Rows indexes;
  for (const auto& column : columns)
    indexes.push_back({table + "_" + column[0] + "_index", column[0]});
  std::sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  return indexes;
}

inline product_f MakeProduct(const BString& name, const BString& barcode, double prize = 1.0)
{
  product_f p;
  p.name = name;
  p.barcode = barcode;
  p.comment = "comment of " + name;
  p.prize = Price(prize);
  p.supplies = 10;
  p.insertdate = 1700000000;
  return p;
}

inline void ExpectSameProduct(const product_f& actual, const product_f& expected)
{
  EXPECT_EQ(actual.name, expected.name);
  EXPECT_EQ(actual.barcode, expected.barcode);
  EXPECT_EQ(actual.comment, expected.comment);
  EXPECT_EQ(actual.prize, expected.prize);
  EXPECT_EQ(actual.supplies, expected.supplies);
  EXPECT_EQ(actual.valid, expected.valid);
  EXPECT_EQ(actual.insertdate, expected.insertdate);
}

// A store on a fresh database file, plus a second connection to look at the file directly.
class StockTest : public testing::Test {
protected:
  void SetUp() override
  {
    path = dir.File("ladora.db");
    Open();
  }

  void Open()
  {
    stock.reset();
    Captured([&] { stock = std::make_unique<Stock>(BString(path.c_str())); });
  }

  std::vector<std::unique_ptr<product_f>> Products()
  {
    RecordList<product_f> list;
    Captured([&] { EXPECT_TRUE(Succeeded(stock->GetProducts(&list))); });
    std::vector<std::unique_ptr<product_f>> owned;
    for (int32 i = 0; i < list.CountItems(); i++)
      owned.emplace_back(list.TakeAt(i));
    return owned;
  }

  std::vector<std::unique_ptr<trade_f>> Trades()
  {
    RecordList<trade_f> list;
    Captured([&] { EXPECT_TRUE(Succeeded(stock->GetTrades(&list))); });
    std::vector<std::unique_ptr<trade_f>> owned;
    for (int32 i = 0; i < list.CountItems(); i++)
      owned.emplace_back(list.TakeAt(i));
    return owned;
  }

  int Add(const product_f& p)
  {
    int id = 0;
    Captured([&] { id = ValueOf(stock->AddProduct(p), -1); });
    return id;
  }

  int Add(const trade_f& t)
  {
    int id = 0;
    Captured([&] { id = ValueOf(stock->AddTrade(t), -1); });
    return id;
  }

  // Runs SQL on a second connection to the same file; returns the first value of the result.
  std::string Direct(const char* sql)
  {
    SQLiteConnection direct(path.c_str());
    std::string value;
    Captured([&] {
      if (direct.Exec(sql) && direct.NumRows() > 0)
        value = direct.GetValue(0, 0).String();
    });
    return value;
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<Stock> stock;
};
