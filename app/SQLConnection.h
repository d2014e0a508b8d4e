#pragma once

#include <functional>
#include <stdexcept>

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

// A thin wrapper around one SQLite connection. Exec runs one piece of SQL text and keeps the
// whole result of that statement as a table of strings (header row, then the rows), which the
// caller reads before the next Exec. Every statement and its outcome are traced to standard
// output. Failing statements are not exceptions: Exec returns -1 and the trace tells why.
// One thread at a time: the connection does no locking of its own.
class SQLiteConnection {
public:
  // Throws "SQLite error opening database." when the file cannot be opened or created.
  explicit SQLiteConnection(const char* filename);
  virtual ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  // 0 on success, -1 on failure. Throws when there is no open connection.
  virtual int Exec(const BString& sql);
  // SQLite's message for the most recent call on this connection ("not an error" after success).
  virtual BString GetLastError() const;
  virtual int NumRows() const;
  // Row 0 is the first row after the header. An SQL NULL reads as "". Throw when out of range.
  virtual BString GetValue(int row, int column) const;
  virtual BString GetValue(int row, const BString& column) const;

  void Cleanup();

  int NumColumns() const { return numColumns; }
  // Row id of the last successful INSERT on this connection.
  long long LastInsertRowId() const;

  // Runs the single statement `sql` and hands each result row to `onRow` instead of keeping a
  // table of texts; for reading whole tables. Traces, returns and throws like Exec, and like
  // Exec it ends the previous result. A failure part-way leaves the rows already handed over.
  int ExecRows(const BString& sql, const std::function<void(const SQLiteRow&)>& onRow);

private:
  sqlite3* db = nullptr;
  int lastResult = 0;
  char** resultTable = nullptr;  // sqlite3_get_table layout, owned; null for an SQL NULL
  int numRows = 0;
  int numColumns = 0;
};
