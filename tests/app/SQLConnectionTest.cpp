#include "app/SQLConnection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "tests/support/TempDir.h"

namespace {

std::string ErrorText(const std::function<void()>& action)
{
  try {
    action();
  } catch (const SQLiteError& error) {
    return error.what();
  }
  return "<nothing thrown>";
}

std::string Captured(const std::function<void()>& action)
{
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

class SQLConnectionTest : public testing::Test {
protected:
  void SetUp() override
  {
    connection = std::make_unique<SQLiteConnection>(dir.File("test.db").c_str());
    testing::internal::CaptureStdout();
    connection->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, note TEXT)");
    connection->Exec("INSERT INTO t (name, note) VALUES ('eins', 'a')");
    connection->Exec("INSERT INTO t (name, note) VALUES ('zwei', NULL)");
    testing::internal::GetCapturedStdout();
  }

  TempDir dir;
  std::unique_ptr<SQLiteConnection> connection;
};

TEST(SQLConnectionOpenTest, CreatesTheFileWhenMissing)
{
  TempDir dir;
  std::string path = dir.File("new.db");
  struct stat info;
  ASSERT_NE(stat(path.c_str(), &info), 0);
  SQLiteConnection connection(path.c_str());
  EXPECT_EQ(stat(path.c_str(), &info), 0);
}

TEST(SQLConnectionOpenTest, FilesThatCannotBeOpenedThrowTheOpeningText)
{
  TempDir dir;
  dir.MakeDir("a directory");
  std::string garbage(4096, 'x');
  dir.WriteFile("not a database", "This is certainly not an SQLite database. " + garbage);
  const std::string paths[] = {
    dir.File("missing/dir/test.db"),
    dir.File("a directory"),
    dir.File("not a database"),
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ErrorText([&] { SQLiteConnection connection(path.c_str()); }), "SQLite error opening database.");
  }
}

TEST_F(SQLConnectionTest, ExecTracesTheStatementAndSQLitesSuccessText)
{
  int result = 0;
  std::string trace = Captured([&] { result = connection->Exec("SELECT name FROM t WHERE id = 1"); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(trace, "SQLiteConnection::Exec(SELECT name FROM t WHERE id = 1);\n   result: not an error\n");
  EXPECT_EQ(connection->GetLastError(), "not an error");
}

TEST_F(SQLConnectionTest, FailingStatementReturnsMinusOneAndTracesTheReason)
{
  int result = 0;
  std::string trace = Captured([&] { result = connection->Exec("CREATE TABLE t (id INTEGER)"); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(trace, "SQLiteConnection::Exec(CREATE TABLE t (id INTEGER));\n   result: table t already exists\n");
  EXPECT_EQ(connection->NumRows(), 0);
  EXPECT_EQ(connection->NumColumns(), 0);

  trace = Captured([&] { result = connection->Exec("COMMIT"); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(trace, "SQLiteConnection::Exec(COMMIT);\n   result: cannot commit - no transaction is active\n");
}

TEST_F(SQLConnectionTest, ReadsValuesByPositionAndByName)
{
  ASSERT_EQ(connection->Exec("SELECT id, name, note FROM t ORDER BY id"), 0);
  ASSERT_EQ(connection->NumRows(), 2);
  ASSERT_EQ(connection->NumColumns(), 3);
  EXPECT_EQ(connection->GetValue(0, 0), "1");
  EXPECT_EQ(connection->GetValue(0, 1), "eins");
  EXPECT_EQ(connection->GetValue(0, "note"), "a");
  EXPECT_EQ(connection->GetValue(1, "name"), "zwei");
  EXPECT_EQ(connection->GetValue(1, 2), "");  // SQL NULL
  EXPECT_EQ(connection->RawValue(1, 2), nullptr);
  EXPECT_EQ(connection->GetValue(connection->NumRows() - 1, connection->NumColumns() - 1), "");
  EXPECT_EQ(connection->GetValue(connection->NumRows() - 1, 0), "2");
}

TEST_F(SQLConnectionTest, LookUpsOutsideTheResultThrowTheirTexts)
{
  ASSERT_EQ(connection->Exec("SELECT id, name FROM t ORDER BY id"), 0);
  const char* intBounds = "SQLite: Out of bounds error in GetValue(int,int)";
  struct Case {
    int row;
    int column;
  };
  const Case outside[] = {{2, 0}, {0, 2}, {-1, 0}, {0, -1}, {2, 2}, {100, 0}};
  for (const Case& c : outside) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(ErrorText([&] { connection->GetValue(c.row, c.column); }), intBounds);
  }
  EXPECT_EQ(ErrorText([&] { connection->GetValue(2, "id"); }), intBounds);
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, "ID"); }), "SQLite: Field not found in GetValue(int,string)");
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, "nam"); }), "SQLite: Field not found in GetValue(int,string)");
}

TEST_F(SQLConnectionTest, ResultWithoutRowsHasNoHeaderEither)
{
  ASSERT_EQ(connection->Exec("SELECT id FROM t WHERE name = 'drei'"), 0);
  EXPECT_EQ(connection->NumRows(), 0);
  EXPECT_EQ(connection->NumColumns(), 0);
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, "id"); }), "SQLite: Out of bounds error in GetValue(int,string)");
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, 0); }), "SQLite: Out of bounds error in GetValue(int,int)");
}

TEST_F(SQLConnectionTest, EachExecReplacesThePreviousResultEvenWhenItFails)
{
  ASSERT_EQ(connection->Exec("SELECT * FROM t"), 0);
  ASSERT_EQ(connection->NumRows(), 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(connection->Exec("SELECT * FROM missing_table"), -1);
  EXPECT_EQ(connection->GetLastError(), "no such table: missing_table");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(connection->NumRows(), 0);
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, 0); }), "SQLite: Out of bounds error in GetValue(int,int)");

  connection->Cleanup();
  EXPECT_EQ(connection->NumRows(), 0);
}

TEST_F(SQLConnectionTest, LastInsertRowIdIsTheNewRow)
{
  ASSERT_EQ(connection->Exec("INSERT INTO t (name) VALUES ('drei')"), 0);
  EXPECT_EQ(connection->LastInsertRowId(), 3);
}

// The result table is built from prepared statements, not by sqlite3_get_table; it must hold
// exactly the texts sqlite3_get_table gives, numbers included.
class SameAsGetTableTest : public testing::Test {
protected:
  void SetUp() override
  {
    path = dir.File("values.db");
    connection = std::make_unique<SQLiteConnection>(path.c_str());
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE v (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(raw, "INSERT INTO v (x) VALUES (?)", -1, &insert, nullptr), SQLITE_OK);
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  }

  void TearDown() override
  {
    sqlite3_finalize(insert);
    sqlite3_close(raw);
  }

  void Insert(const std::function<void(sqlite3_stmt*)>& bind)
  {
    bind(insert);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }

  void ExpectSameTable(const char* sql)
  {
    SCOPED_TRACE(sql);
    char** table = nullptr;
    int rows = 0;
    int columns = 0;
    int expectedResult = sqlite3_get_table(raw, sql, &table, &rows, &columns, nullptr);
    int result = 0;
    testing::internal::CaptureStdout();
    result = connection->Exec(sql);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, expectedResult == SQLITE_OK ? 0 : -1);
    ASSERT_EQ(connection->NumRows(), rows);
    ASSERT_EQ(connection->NumColumns(), columns);
    int mismatches = 0;
    for (int row = -1; row < rows && mismatches < 10; row++) {
      for (int column = 0; column < columns; column++) {
        const char* expected = table[(row + 1) * columns + column];
        const char* actual = row < 0 ? nullptr : connection->RawValue(row, column);
        if (row < 0) {
          EXPECT_EQ(connection->GetValue(0, expected), BString(connection->RawValue(0, column)));
          continue;
        }
        if ((expected == nullptr) != (actual == nullptr) || (expected && std::strcmp(expected, actual) != 0)) {
          ADD_FAILURE() << "row " << row << " column " << column << ": get_table '" << (expected ? expected : "NULL")
                        << "', Exec '" << (actual ? actual : "NULL") << "'";
          mismatches++;
        }
      }
    }
    sqlite3_free_table(table);
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<SQLiteConnection> connection;
  sqlite3* raw = nullptr;
  sqlite3_stmt* insert = nullptr;
};

TEST_F(SameAsGetTableTest, NumbersTextsAndNulls)
{
  const double reals[] = {0.0,     -0.0,    1.0,      -1.0,     2.5,      1.24,      -3.33,   20.0,
                          0.1,     0.1 + 0.2, 1.0 / 3, 2.0 / 3,  1e14,     1e15,      1e16,    123456789012345.0,
                          1234567890123456.0, 1e-4, 1e-5,   0.00012345, 1e20,    1.5e-300, 1e300,   5e-324,
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          99999999999999.95, 9.999999999999995, 0.5, 100.0, 19.99, 4e9, 0.15, 1.005, 2.675,
                          static_cast<double>(2.47f), static_cast<double>(390.88f), 1e100, 4.6925964147117651e+151};
  for (double r : reals)
    Insert([&](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, r); });

  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(0, 1000);
  for (int i = 0; i < 20000; i++) {
    uint64_t bits = random();
    double r;
    std::memcpy(&r, &bits, sizeof r);
    if (std::isnan(r))
      continue;
    double price = std::round(uniform(random) * 100) / 100;
    double u = uniform(random);
    for (double value : {r, price, static_cast<double>(static_cast<float>(price)), u})
      Insert([&](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, value); });
  }

  const long long integers[] = {0, 1, -1, 42, 2147483647, -2147483648LL, 4294967295LL, 9007199254740993LL,
                                std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
  for (long long i : integers)
    Insert([&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, i); });

  const char* texts[] = {"", "Käse Größe", "O'Brien", "1.50", " 7", "tab\there", "NULL"};
  for (const char* t : texts)
    Insert([&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, t, -1, SQLITE_STATIC); });
  Insert([&](sqlite3_stmt* s) { sqlite3_bind_null(s, 1); });
  Insert([&](sqlite3_stmt* s) { sqlite3_bind_blob(s, 1, "ab\0cd", 5, SQLITE_STATIC); });
  sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);

  ExpectSameTable("SELECT x FROM v");
  ExpectSameTable("SELECT rowid, x, typeof(x), x * 3, x || 'z' FROM v");
  ExpectSameTable("SELECT 1 AS a, 'b' AS b; SELECT 2, 'c'; SELECT x, x FROM v WHERE rowid < 5");
  ExpectSameTable("SELECT x FROM v WHERE 0");
}

}  // namespace
