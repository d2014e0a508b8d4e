// Tests of the SQLite connection: opening, statements and their trace, rows, failures and the hooks.

#include "app/SQLConnection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"
#include "tests/support/Trace.h"

namespace {

// Runs the SQLite connection against real database files in temporary directories. The fixture
// opens a new database for a test and fills a table with two rows, the second with a NULL note.
// Exec keeps its whole result for GetValue, while ExecRows hands the rows to a callback and leaves
// no result behind. Both print the statement and SQLite's text for its outcome to standard output,
// which the tests capture and compare. The suites without the fixture open files of their own, to
// see how opening fails and whether a path still names the open file.
class SQLConnectionTest : public testing::Test {
protected:
  void SetUp() override
  {
    connection = std::make_unique<SQLiteConnection>(dir.File("test.db").c_str());
    // The traces of the set-up are captured and thrown away. The capture has to end before the
    // test's body, since GoogleTest allows only one capture of standard output at a time.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Succeeded(connection->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, note TEXT)")));
    EXPECT_TRUE(Succeeded(connection->Exec("INSERT INTO t (name, note) VALUES ('eins', 'a')")));
    EXPECT_TRUE(Succeeded(connection->Exec("INSERT INTO t (name, note) VALUES ('zwei', NULL)")));
    testing::internal::GetCapturedStdout();
  }

  // Declared before the connection and therefore destroyed after it: the database is closed before
  // its directory goes.
  TempDir dir;
  std::unique_ptr<SQLiteConnection> connection;
};

TEST(SQLConnectionOpenTest, CreatesTheFileWhenMissing)
{
  TempDir dir;
  std::string path = dir.File("new.db");
  ASSERT_FALSE(std::filesystem::exists(path));
  SQLiteConnection connection(path.c_str());
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A missing parent directory, a directory and a file of foreign content all give the same text.
// SQLite reads a file's header only at the first access, so for the last of them the constructor
// must do more than open the file.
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
  Result result;
  std::string trace = Captured([&] { result = connection->Exec("SELECT name FROM t WHERE id = 1"); });
  EXPECT_TRUE(Succeeded(result));
  // The trace adds the semicolon itself and shows SQLite's text for success too, whereas the
  // Result leaves it out.
  EXPECT_EQ(trace, "SQLiteConnection::Exec(SELECT name FROM t WHERE id = 1);\n   result: not an error\n");
  EXPECT_EQ(result.Reason(), "") << "a success has no reason";
}

TEST_F(SQLConnectionTest, AFailingStatementFailsWithSQLitesTextAndTracesIt)
{
  Result result;
  std::string trace = Captured([&] { result = connection->Exec("CREATE TABLE t (id INTEGER)"); });
  EXPECT_EQ(result.Reason(), "table t already exists");
  EXPECT_EQ(trace, "SQLiteConnection::Exec(CREATE TABLE t (id INTEGER));\n   result: table t already exists\n");
  EXPECT_EQ(connection->NumRows(), 0);
  EXPECT_EQ(connection->NumColumns(), 0);

  // CREATE TABLE above already fails while SQLite prepares it; COMMIT is prepared without
  // complaint and fails when it runs. Both ways must end in the same kind of reason and trace.
  trace = Captured([&] { result = connection->Exec("COMMIT"); });
  EXPECT_EQ(result.Reason(), "cannot commit - no transaction is active");
  EXPECT_EQ(trace, "SQLiteConnection::Exec(COMMIT);\n   result: cannot commit - no transaction is active\n");
}

TEST_F(SQLConnectionTest, ReadsValuesByPositionAndByName)
{
  ASSERT_TRUE(Succeeded(connection->Exec("SELECT id, name, note FROM t ORDER BY id")));
  ASSERT_EQ(connection->NumRows(), 2);
  ASSERT_EQ(connection->NumColumns(), 3);
  // Values come back as text whatever their type in SQL, so the integer id reads "1".
  EXPECT_EQ(connection->GetValue(0, 0), "1");
  EXPECT_EQ(connection->GetValue(0, 1), "eins");
  EXPECT_EQ(connection->GetValue(0, "note"), "a");
  EXPECT_EQ(connection->GetValue(1, "name"), "zwei");
  EXPECT_EQ(connection->GetValue(1, 2), "");  // SQL NULL
  EXPECT_EQ(connection->GetValue(connection->NumRows() - 1, connection->NumColumns() - 1), "");
  EXPECT_EQ(connection->GetValue(connection->NumRows() - 1, 0), "2");
}

TEST_F(SQLConnectionTest, LookUpsOutsideTheResultThrowTheirTexts)
{
  ASSERT_TRUE(Succeeded(connection->Exec("SELECT id, name FROM t ORDER BY id")));
  const char* intBounds = "SQLite: Out of bounds error in GetValue(int,int)";
  struct Case {
    int row;
    int column;
  };
  // Valid rows and columns are 0 and 1 here, so 2 and -1 are the first values outside on either
  // side.
  const Case outside[] = {{2, 0}, {0, 2}, {-1, 0}, {0, -1}, {2, 2}, {100, 0}};
  for (const Case& c : outside) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(ErrorText([&] { connection->GetValue(c.row, c.column); }), intBounds);
  }
  // The name is found and the row is then refused by the look-up by position, which is why the
  // text speaks of (int,int).
  EXPECT_EQ(ErrorText([&] { connection->GetValue(2, "id"); }), intBounds);
  // Column names must match whole and in their case, unlike in SQL, where ID and id are the same
  // column.
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, "ID"); }), "SQLite: Field not found in GetValue(int,string)");
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, "nam"); }), "SQLite: Field not found in GetValue(int,string)");
}

TEST_F(SQLConnectionTest, ResultWithoutRowsHasNoHeaderEither)
{
  ASSERT_TRUE(Succeeded(connection->Exec("SELECT id FROM t WHERE name = 'drei'")));
  EXPECT_EQ(connection->NumRows(), 0);
  // The SELECT names one column, yet without a row none is counted. A look-up by name therefore
  // fails with a bounds text of its own, not with "Field not found".
  EXPECT_EQ(connection->NumColumns(), 0);
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, "id"); }), "SQLite: Out of bounds error in GetValue(int,string)");
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, 0); }), "SQLite: Out of bounds error in GetValue(int,int)");
}

TEST_F(SQLConnectionTest, EachExecReplacesThePreviousResultEvenWhenItFails)
{
  ASSERT_TRUE(Succeeded(connection->Exec("SELECT * FROM t")));
  ASSERT_EQ(connection->NumRows(), 2);
  testing::internal::CaptureStdout();
  // The failed statement must not leave the two rows of the one before readable, or a caller that
  // overlooked the failure would work on old data.
  EXPECT_EQ(connection->Exec("SELECT * FROM missing_table").Reason(), "no such table: missing_table");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(connection->NumRows(), 0);
  EXPECT_EQ(ErrorText([&] { connection->GetValue(0, 0); }), "SQLite: Out of bounds error in GetValue(int,int)");

  // Clearing a result that is already empty is allowed and changes nothing.
  connection->Cleanup();
  EXPECT_EQ(connection->NumRows(), 0);
}

TEST_F(SQLConnectionTest, LastInsertRowIdIsTheNewRow)
{
  ASSERT_TRUE(Succeeded(connection->Exec("INSERT INTO t (name) VALUES ('drei')")));
  // The set-up inserted rows 1 and 2, and SQLite gives the next row the largest id plus one.
  EXPECT_EQ(connection->LastInsertRowId(), 3);
}

// The expected trace of one statement. It serves ExecRows as well as Exec, because both trace
// under the name Exec.
std::string RowsTrace(const std::string& sql, const std::string& result)
{
  return "SQLiteConnection::Exec(" + sql + ");\n   result: " + result + "\n";
}

TEST_F(SQLConnectionTest, ExecRowsTracesLikeExecAndHandsOverEveryRowInOrder)
{
  const std::string sql = "SELECT id, name, note FROM t ORDER BY id";
  std::vector<std::string> seen;
  Result result;
  std::string trace = Captured([&] {
    result = connection->ExecRows(sql.c_str(), [&](const SQLiteRow& row) {
      EXPECT_EQ(row.Columns(), 3);
      // The values are copied into a string within the callback, as the text SQLite gives for a
      // column lasts only until the statement moves on.
      seen.push_back(std::to_string(row.Int(0)) + "|" + row.Text(1) + "|" + row.Text(2));
    });
  });
  EXPECT_TRUE(Succeeded(result));
  EXPECT_EQ(trace, RowsTrace(sql, "not an error"));
  const std::vector<std::string> expected = {"1|eins|a", "2|zwei|"};  // NULL reads as ""
  EXPECT_EQ(seen, expected);
}

TEST_F(SQLConnectionTest, ExecRowsReadsColumnsWithSQLitesConversions)
{
  struct Case {
    const char* value;  // an SQL expression
    long long integer;
    double real;
    const char* text;
  };
  // Text is read as a number as far as it looks like one: '12x' gives 12, '1.5x' gives 1 as an
  // integer and 1.5 as a real, 'abc' gives 0. Reals are cut, not rounded, and 4000000000 does not
  // fit into 32 bits.
  const Case cases[] = {
    {"42", 42, 42.0, "42"},
    {"-17", -17, -17.0, "-17"},
    {"4000000000", 4000000000LL, 4e9, "4000000000"},
    {"2.5", 2, 2.5, "2.5"},
    {"1.24", 1, 1.24, "1.24"},
    {"'12x'", 12, 12.0, "12x"},
    {"' 7'", 7, 7.0, " 7"},
    {"'1.5x'", 1, 1.5, "1.5x"},
    {"'abc'", 0, 0.0, "abc"},
    {"''", 0, 0.0, ""},
    {"NULL", 0, 0.0, ""},
    {"'Käse ''alt'''", 0, 0.0, "Käse 'alt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BString sql("SELECT ");
    sql << c.value;
    int rows = 0;
    Result result;
    Captured([&] {
      result = connection->ExecRows(sql, [&](const SQLiteRow& row) {
        rows++;
        EXPECT_EQ(row.Int(0), c.integer);
        EXPECT_DOUBLE_EQ(row.Double(0), c.real);
        EXPECT_STREQ(row.Text(0), c.text);
        // Outside the row reads like NULL.
        EXPECT_EQ(row.Int(1), 0);
        // SQLite leaves the result of a column index out of range undefined, so the row has to
        // check both ends itself.
        EXPECT_EQ(row.Double(-1), 0.0);
        EXPECT_STREQ(row.Text(1), "");
      });
    });
    EXPECT_TRUE(Succeeded(result));
    // The checks on the values sit in the callback; without this count they would pass unseen if
    // it were never called.
    EXPECT_EQ(rows, 1);
  }
}

TEST_F(SQLConnectionTest, ExecRowsFailureGivesSQLitesTextTracesItAndEndsThePreviousResult)
{
  struct Case {
    std::string sql;
    std::string message;
  };
  // The first two fail before anything runs, the third only on running, as id 1 is already taken
  // by 'eins'. The callback must stay uncalled in all three.
  const Case cases[] = {
    {"SELECT * FROM missing_table", "no such table: missing_table"},
    {"SELEKT 1", "near \"SELEKT\": syntax error"},
    {"INSERT INTO t (id, name) VALUES (1, 'doppelt')", "UNIQUE constraint failed: t.id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_EQ(Captured([&] { EXPECT_TRUE(Succeeded(connection->Exec("SELECT * FROM t"))); }),
              RowsTrace("SELECT * FROM t", "not an error"));
    // Two rows are stored before each failure, so that the zeros checked below show that ExecRows
    // cleared them.
    ASSERT_EQ(connection->NumRows(), 2);
    Result result;
    int rows = 0;
    std::string trace =
      Captured([&] { result = connection->ExecRows(c.sql.c_str(), [&](const SQLiteRow&) { rows++; }); });
    EXPECT_EQ(result.Reason(), c.message);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(trace, RowsTrace(c.sql, c.message));
    EXPECT_EQ(connection->NumRows(), 0);
    EXPECT_EQ(connection->NumColumns(), 0);
    EXPECT_EQ(ErrorText([&] { connection->GetValue(0, 0); }), "SQLite: Out of bounds error in GetValue(int,int)");
  }
}

TEST_F(SQLConnectionTest, ExecRowsFinishesItsStatementWhenTheCallbackThrows)
{
  Captured([&] {
    // The callback throws at the first of two rows, so the statement is still under way with a row
    // to come when the exception passes through ExecRows.
    EXPECT_THROW(static_cast<void>(connection->ExecRows(
                   "SELECT * FROM t", [](const SQLiteRow&) { throw std::runtime_error("stop"); })),
                 std::runtime_error);
    // A statement left unfinished would keep the table locked.
    EXPECT_TRUE(Succeeded(connection->Exec("DROP TABLE t")));
  });
}

// The test seam: a statement failed before it runs is traced like one SQLite failed, with
// SQLite's text for the code, and changes nothing; the hook after sees every statement's code.
TEST_F(SQLConnectionTest, AHookFailsAStatementWithoutRunningItAndSeesEveryResult)
{
  std::vector<std::pair<std::string, int>> after;
  StatementHooks hooks;
  // Any code but 0 would stand for a failure; 0 lets the statement go on to SQLite.
  hooks.before = [](const char* sql) { return std::string(sql).starts_with("DELETE") ? 13 : 0; };  // SQLITE_FULL
  hooks.after = [&](const char* sql, int result) { after.emplace_back(sql, result); };
  // Set after the fixture's own statements, so the list holds only the two run below. The hook
  // refers to a local list, while the connection outlives this body: no statement may run on it
  // afterwards.
  connection->SetHooksForTesting(hooks);

  Result result;
  std::string trace = Captured([&] { result = connection->Exec("DELETE FROM t"); });
  EXPECT_EQ(result.Reason(), "database or disk is full");
  EXPECT_EQ(trace, "SQLiteConnection::Exec(DELETE FROM t);\n   result: database or disk is full\n");
  trace = Captured([&] {
    result = connection->ExecRows("SELECT count(*) FROM t", [&](const SQLiteRow& row) { EXPECT_EQ(row.Int(0), 2); });
  });
  EXPECT_TRUE(Succeeded(result)) << "nothing was deleted, and the next statement runs";
  ASSERT_EQ(after.size(), 2u);
  // The hook after is called for the refused statement too, with the code that the hook before had
  // given.
  EXPECT_EQ(after[0], (std::pair<std::string, int>{"DELETE FROM t", 13}));
  EXPECT_EQ(after[1], (std::pair<std::string, int>{"SELECT count(*) FROM t", 0}));
}

// Replaced, renamed away or deleted: the path no longer names the file that was opened.
TEST(SQLConnectionFileTest, TellsWhenThePathNoLongerNamesTheOpenFile)
{
  TempDir dir;
  const std::string path = dir.File("till.db");
  struct Case {
    const char* name;
    std::function<void()> act;
    bool same;
  };
  // The acts run while the connection is open. Writing from elsewhere changes the file's content
  // but not which file it is, so it must not count as a replacement.
  const Case cases[] = {
    {"untouched", [] {}, true},
    {"written by another connection", [&] { EXPECT_TRUE(Succeeded(SQLiteConnection(path.c_str()).Exec("CREATE TABLE x (y)"))); }, true},
    {"renamed away", [&] { std::rename(path.c_str(), (path + ".old").c_str()); }, false},
    {"replaced", [&] {
       // Without the renaming, the fresh connection would simply open the same file again. With it
       // the path exists and holds a database, but another one than the file still open, so a
       // check that the path exists would not be enough.
       std::rename(path.c_str(), (path + ".old").c_str());
       SQLiteConnection fresh(path.c_str());
     }, false},
    {"deleted", [&] { std::remove(path.c_str()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((path + ".old").c_str());
    // Every case starts from a new file, with neither the database nor the renamed copy of the
    // case before in its way.
    std::remove(path.c_str());
    SQLiteConnection connection(path.c_str());
    // One of the acts executes a statement, and capturing keeps its trace out of the test's
    // output.
    Captured(c.act);
    const Result same = connection.CheckFileIdentity();
    EXPECT_EQ(same.IsOk(), c.same);
    EXPECT_EQ(same.Reason(), c.same ? "" : kDatabaseFileGone);
  }
}

}  // namespace
