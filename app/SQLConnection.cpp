#include "app/SQLConnection.h"

#include <sqlite3.h>

#include "kit/support/Debug.h"

SQLiteConnection::SQLiteConnection(const char* filename)
{
  // sqlite3_open reads the file only when the first statement needs it, so a file that is no
  // database (or cannot be read) would only show up later as failing statements. Touching the
  // schema here makes every such file an opening error, and the handle is closed with it.
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(filename ? filename : "", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
  return BString(RawValue(row, column));  // an SQL NULL (null pointer) becomes ""
}

BString SQLiteConnection::GetValue(int row, const BString& column) const
{
  if (numColumns == 0)
    throw SQLiteError("SQLite: Out of bounds error in GetValue(int,string)");
  for (int i = 0; i < numColumns; i++) {
    if (column == resultTable[i])
      return GetValue(row, i);
  }
  throw SQLiteError("SQLite: Field not found in GetValue(int,string)");
}

long long SQLiteConnection::LastInsertRowId() const
{
  return db ? sqlite3_last_insert_rowid(db) : 0;
}
