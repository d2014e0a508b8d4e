// The SQLite connection: opening, running statements and their rows, waiting on a busy lock.

#include "app/SQLConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <thread>

#include "app/SQLiteHandles.h"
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

SQLiteConnection::SQLiteConnection(const char* filename, std::chrono::milliseconds busyTimeout)
  : path(filename ? filename : ""), busyTimeout(busyTimeout)
{
  // sqlite3_open reads the file only when the first statement needs it, so a file that is no
  // database (or cannot be read) would only show up later as failing statements. Touching the
  // schema here makes every such file an opening error, and the handle is closed with it.
  // Used by one thread at a time (see the class), so SQLite's own mutex, which every call took
  // (each column read of the start-up's 100,000 products), is left out.
  sqlite3* opened = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  SQLiteDatabase owned(opened);  // closed on the way out of a failed opening
  sqlite3* handle = owned.get();
  if (rc == SQLITE_OK)
    rc = sqlite3_busy_handler(handle, &SQLiteConnection::BusyWait, this);
  // A commit deletes the rollback journal. Under the default sync level that deletion is not
  // synced to the directory, so a power cut within the file system's commit interval can bring
  // the journal back, and the next start rolls the sale just confirmed back out of the file.
  // EXTRA syncs the directory after the deletion: once COMMIT returns, the sale survives.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(handle, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  // The file exists now; what the path names from here on must stay this file.
  struct stat info = {};
  if (rc == SQLITE_OK && stat(path.c_str(), &info) != 0)
    rc = SQLITE_CANTOPEN;
  if (rc != SQLITE_OK)
    throw SQLiteError("SQLite error opening database.");
  fileDevice = info.st_dev;
  fileInode = info.st_ino;
  db = owned.release();
}

SQLiteConnection::~SQLiteConnection()
{
  Cleanup();
  sqlite3_close(db);
}

// Another connection holds the lock: wait in short steps, more often at first, until the busy
// timeout has passed since the first attempt.
int SQLiteConnection::BusyWait(void* self, int attempt)
{
  auto* connection = static_cast<SQLiteConnection*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0)
    connection->busySince = now;
  const bool letGo = connection->whenBusy && connection->whenBusy();
  if (connection->statementHooks.busy)
    connection->statementHooks.busy(attempt);
  if (now - connection->busySince >= connection->busyTimeout)
    return 0;
  if (letGo)
    return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 1 : 10));
  return 1;
}

int SQLiteConnection::Injected(const char* sql)
{
  injectedResult = statementHooks.before ? statementHooks.before(sql) : 0;
  return injectedResult;
}

void SQLiteConnection::Ran(const char* sql)
{
  if (statementHooks.after)
    statementHooks.after(sql, lastResult);
}

Result SQLiteConnection::CheckFileIdentity() const
{
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && info.st_dev == fileDevice && info.st_ino == fileInode)
    return {};
  return Result::Failed(kDatabaseFileGone);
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

Result SQLiteConnection::Exec(const BString& sql)
{
  Cleanup();

  _debugPrintf("SQLiteConnection::Exec(%s);\n", sql.String());
  lastResult = Injected(sql.String());
  if (lastResult == SQLITE_OK)
    lastResult = sqlite3_get_table(db, sql.String(), &resultTable, &numRows, &numColumns, nullptr);
  if (lastResult != SQLITE_OK)
    Cleanup();  // a failed statement leaves no partial result behind
  return Outcome(sql.String());
}

Result SQLiteConnection::ExecRows(const BString& sql, const std::function<void(const SQLiteRow&)>& onRow)
{
  Cleanup();

  _debugPrintf("SQLiteConnection::Exec(%s);\n", sql.String());
  int rc = Injected(sql.String());
  sqlite3_stmt* statement = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, sql.String(), -1, &statement, nullptr);
  if (rc == SQLITE_OK && statement) {
    // Finalised on every way out, a throwing callback included, and before the outcome is read.
    const SQLiteStatement finalised(statement);
    const SQLiteRow row(statement, sqlite3_column_count(statement));
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      onRow(row);
      if (++rowsHanded % kRowsPerTick == 0 && rowTick)
        rowTick(rowsHanded);
    }
    if (rc == SQLITE_DONE)
      rc = SQLITE_OK;
  }
  lastResult = rc;
  return Outcome(sql.String());
}

Result SQLiteConnection::Outcome(const char* sql)
{
  const BString message = LastMessage();
  _debugPrintf("   result: %s\n", message.String());
  Ran(sql);
  if (lastResult == SQLITE_OK)
    return {};
  return Result::Failed(message.Std());
}

BString SQLiteConnection::LastMessage() const
{
  // A statement failed by a hook never reached SQLite; its text is SQLite's for that code.
  if (injectedResult != SQLITE_OK)
    return BString(sqlite3_errstr(injectedResult));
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
  return sqlite3_last_insert_rowid(db);
}
