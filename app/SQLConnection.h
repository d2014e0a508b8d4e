// SQLiteConnection: one connection to an SQLite file, its result rows, its error and its test hooks.

#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/Result.h"
#include "kit/support/String.h"

struct sqlite3;
struct sqlite3_stmt;

// The one error type of the SQL connection; what() is the error's text.
class SQLiteError : public std::runtime_error {
public:
  explicit SQLiteError(const char* text) : std::runtime_error(text) {}
  const char* Text() const { return what(); }
};

// One result row of SQLiteConnection::ExecRows, read with SQLite's own conversions. Valid only
// during the call that receives it. A column outside the row reads like an SQL NULL.
class SQLiteRow {
public:
  int Columns() const { return columns; }
  // The column's integer value: a text gives its leading decimal number (0 without one), a
  // real is truncated, NULL is 0.
  long long Int(int column) const;
  // The column's value as a double; NULL and non-numeric text are 0.
  double Double(int column) const;
  // The column's text; "" for NULL. Valid until the row goes.
  const char* Text(int column) const;

private:
  friend class SQLiteConnection;
  SQLiteRow(sqlite3_stmt* statement, int columns) : statement(statement), columns(columns) {}
  bool Inside(int column) const { return column >= 0 && column < columns; }

  sqlite3_stmt* statement;
  int columns;
};

// What a test may hook into around every statement of a connection; empty members do nothing.
// The hooks run in the thread that runs the statement.
struct StatementHooks {
  // Before a statement runs, with its text. A non-zero SQLite result code (SQLITE_FULL, ...)
  // makes the statement fail with that code and SQLite's text for it, without running it.
  std::function<int(const char* sql)> before;
  // After a statement ran (or was failed by `before`), with its text and result code.
  std::function<void(const char* sql, int result)> after;
  // Each time a statement finds the database locked by another connection and waits; `attempt`
  // counts from 0 for each wait.
  std::function<void(int attempt)> busy;
};

// A thin wrapper around one SQLite connection. Exec runs one piece of SQL text and keeps the
// whole result of that statement as a table of strings (header row, then the rows), which the
// caller reads before the next Exec. Every statement and its outcome are traced to standard
// output. Failing statements are not exceptions: Exec fails with SQLite's text, which the trace
// shows as well.
// A statement that finds the database locked by another connection waits for it up to the busy
// timeout before it fails with "database is locked".
// One thread at a time: neither the connection nor SQLite below it does any locking (the store
// holds its lock around each operation; the shop link keeps its connection to its own thread).
class SQLiteConnection {
public:
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{3000};

  // Throws "SQLite error opening database." when the file cannot be opened or created.
  explicit SQLiteConnection(const char* filename, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
  ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  // Ok, or failed with SQLite's text for why.
  Result Exec(const BString& sql);
  int NumRows() const;
  // Row 0 is the first row after the header. An SQL NULL reads as "". Throw when out of range.
  BString GetValue(int row, int column) const;
  BString GetValue(int row, const BString& column) const;

  void Cleanup();

  int NumColumns() const { return numColumns; }
  // Row id of the last successful INSERT on this connection.
  long long LastInsertRowId() const;

  // Runs the single statement `sql` and hands each result row to `onRow` instead of keeping a
  // table of texts; for reading whole tables. Traces and returns like Exec, and like Exec it
  // ends the previous result. A failure part-way leaves the rows already handed over.
  Result ExecRows(const BString& sql, const std::function<void(const SQLiteRow&)>& onRow);

  // Ok while the database file's path still names the file that was opened; failed with
  // kDatabaseFileGone once that file was deleted, renamed away or replaced (writing on would go
  // into a file nobody reads again).
  Result CheckFileIdentity() const;

  void SetHooksForTesting(StatementHooks hooks) { statementHooks = std::move(hooks); }

  // Called each time a statement finds the database locked by another connection, before it
  // waits: a reader of our own that can give way (the damage check) is asked to, and says true
  // once it has let go, when the statement tries again at once. From the statement's thread.
  void SetWhenBusy(std::function<bool()> whenBusy) { this->whenBusy = std::move(whenBusy); }
  // Called after every kRowsPerTick rows ExecRows has handed over, with the rows handed over by
  // this connection so far: how far a long load is. Empty for none.
  static constexpr long long kRowsPerTick = 1024;
  void SetRowTick(std::function<void(long long rows)> tick) { rowTick = std::move(tick); }
  // The rows ExecRows has handed over on this connection so far.
  long long RowsHanded() const { return rowsHanded; }

private:
  // SQLite's message for the most recent statement ("not an error" after success).
  BString LastMessage() const;
  // The most recent statement's outcome, traced.
  Result Outcome(const char* sql);
  static int BusyWait(void* self, int attempt);
  // The hooks' say before a statement: 0 to run it, or the code it fails with.
  int Injected(const char* sql);
  void Ran(const char* sql);

  sqlite3* db = nullptr;
  int lastResult = 0;
  int injectedResult = 0;  // the code the last statement was failed with by a hook, or 0
  char** resultTable = nullptr;  // sqlite3_get_table layout, owned; null for an SQL NULL
  int numRows = 0;
  int numColumns = 0;

  std::string path;
  unsigned long long fileDevice = 0;
  unsigned long long fileInode = 0;
  std::chrono::milliseconds busyTimeout;
  std::chrono::steady_clock::time_point busySince;
  StatementHooks statementHooks;
  std::function<bool()> whenBusy;
  std::function<void(long long rows)> rowTick;
  long long rowsHanded = 0;
};

// The reason a write gives when the database file is no longer the one open.
inline constexpr const char* kDatabaseFileGone = "die Datenbankdatei wurde gelöscht, umbenannt oder ersetzt";
