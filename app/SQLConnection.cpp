#include "app/SQLConnection.h"

#include <sqlite3.h>

#include "kit/support/Debug.h"

long long SQLiteRow::Int(int column) const
{
  return Inside(column) ? sqlite3_column_int64(statement, column) : 0;
}

double SQLiteRow::Double(int column) const
{
  return Inside(column) ? sqlite3_column_double(statement, column) : 0.0;
}

const char* SQLiteRow::Text(int column) const
{
  const unsigned char* text = Inside(column) ? sqlite3_column_text(statement, column) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}

SQLiteConnection::SQLiteConnection(const char* filename)
{
  // sqlite3_open reads the file only when the first statement needs it, so a file that is no
  // database (or cannot be read) would only show up later as failing statements. Touching the
  // schema here makes every such file an opening error, and the handle is closed with it.
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(filename ? filename : "", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // A backup reads the file through a connection of its own; a statement that meets its
  // short read lock waits for it instead of failing.
  if (rc == SQLITE_OK)
    sqlite3_busy_timeout(handle, 5000);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(handle);
    throw SQLiteError("SQLite error opening database.");
  }
  db = handle;
}

SQLiteConnection::~SQLiteConnection()
{
  Cleanup();
  if (db)
    sqlite3_close(db);
}

void SQLiteConnection::Cleanup()
{
  if (resultTable) {
    sqlite3_free_table(resultTable);
    resultTable = nullptr;
  }
  numRows = 0;
  numColumns = 0;
}

int SQLiteConnection::Exec(const BString& sql)
{
  if (!db)
    throw SQLiteError("SQLite error: Trying to Exec() with no connection");
  Cleanup();

  _debugPrintf("SQLiteConnection::Exec(%s);\n", sql.String());
  lastResult = sqlite3_get_table(db, sql.String(), &resultTable, &numRows, &numColumns, nullptr);
  if (lastResult != SQLITE_OK)
    Cleanup();  // a failed statement leaves no partial result behind
  _debugPrintf("   result: %s\n", GetLastError().String());

  return lastResult == SQLITE_OK ? 0 : -1;
}

int SQLiteConnection::ExecRows(const BString& sql, const std::function<void(const SQLiteRow&)>& onRow)
{
  if (!db)
    throw SQLiteError("SQLite error: Trying to Exec() with no connection");
  Cleanup();

  _debugPrintf("SQLiteConnection::Exec(%s);\n", sql.String());
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.String(), -1, &statement, nullptr);
  if (rc == SQLITE_OK && statement) {
    // Finalised on every way out, a throwing callback included.
    struct Finalizer {
      sqlite3_stmt* statement;
      ~Finalizer() { sqlite3_finalize(statement); }
    } finalizer{statement};
    const SQLiteRow row(statement, sqlite3_column_count(statement));
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
      onRow(row);
    if (rc == SQLITE_DONE)
      rc = SQLITE_OK;
  }
  lastResult = rc;
  _debugPrintf("   result: %s\n", GetLastError().String());

  return lastResult == SQLITE_OK ? 0 : -1;
}

BString SQLiteConnection::GetLastError() const
{
  return BString(sqlite3_errmsg(db));
}

int SQLiteConnection::NumRows() const
{
  return numRows;
}

BString SQLiteConnection::GetValue(int row, int column) const
{
  if (row < 0 || column < 0 || row >= numRows || column >= numColumns)
    throw SQLiteError("SQLite: Out of bounds error in GetValue(int,int)");
  return BString(resultTable[(row + 1) * numColumns + column]);  // an SQL NULL (null pointer) becomes ""
}

BString SQLiteConnection::GetValue(int row, const BString& column) const
{
  if (numColumns == 0)
    throw SQLiteError("SQLite: Out of bounds error in GetValue(int,string)");
  for (int i = 0; i < numColumns; i++) {
    if (resultTable[i] && column == resultTable[i])
      return GetValue(row, i);
  }
  throw SQLiteError("SQLite: Field not found in GetValue(int,string)");
}

long long SQLiteConnection::LastInsertRowId() const
{
  return db ? sqlite3_last_insert_rowid(db) : 0;
}
