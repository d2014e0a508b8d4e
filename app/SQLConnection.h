#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "kit/support/String.h"

struct sqlite3;

// The one error type of the SQL connection; what() is the error's text.
class SQLiteError : public std::runtime_error {
public:
  explicit SQLiteError(const char* text) : std::runtime_error(text) {}
  const char* Text() const { return what(); }
};

// A thin wrapper around one SQLite connection. Exec runs one piece of SQL text and keeps the
// whole result of that statement as a table of strings (header row, then the rows), which the
// caller reads before the next Exec. Every statement and its outcome are traced to standard
// output. Failing statements are not exceptions: Exec returns -1 and the trace tells why.
// One thread at a time: the connection does no locking of its own.
//
// The table has the layout sqlite3_get_table gives, but is built here from prepared statements
// into a few large text blocks: sqlite3_get_table allocates every value on its own, which made
// loading a million sale lines several times slower than reading them.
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
  // Unchecked raw access for bulk loaders that have checked the shape of the result already:
  // the value's text, or null for an SQL NULL.
  const char* RawValue(int row, int column) const { return resultTable[(row + 1) * numColumns + column]; }
  // Row id of the last successful INSERT on this connection.
  long long LastInsertRowId() const;

private:
  int Run(const char* sql);
  const char* Keep(const char* text, size_t length);

  sqlite3* db = nullptr;
  int lastResult = 0;
  // Header row, then numRows rows of numColumns values; null for an SQL NULL.
  std::vector<const char*> resultTable;
  int numRows = 0;
  int numColumns = 0;

  // The texts resultTable points into. Blocks never move once allocated.
  std::vector<std::unique_ptr<char[]>> textBlocks;
  size_t blockUsed = 0;
  size_t blockSize = 0;
};
