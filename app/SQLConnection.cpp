#include "app/SQLConnection.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "kit/support/Debug.h"

namespace {

constexpr size_t kTextBlockSize = 1 << 20;

// SQLite's own text for a REAL value ("%!.15g": 15 significant digits, trailing zeros dropped
// but one digit kept after the point, exponent form below 1e-4 and from 1e15 on), made here
// for the common case because SQLite's formatter dominated the start-up load. It covers normal
// values whose shortest round-trip form has at most 15 significant digits: rounding those to
// 15 digits gives back exactly that form. Returns 0 for every other value; the caller then
// takes SQLite's text.
size_t ShortRealText(double value, char* out)
{
  if (value == 0) {
    std::memcpy(out, "0.0", 3);  // SQLite writes no sign for -0.0 either
    return 3;
  }
  if (!std::isnormal(value))
    return 0;
  char shortest[32];
  const char* end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
  const char* c = shortest;
  bool negative = *c == '-';
  if (negative)
    c++;
  char digits[16];
  int count = 0;
  for (; c < end && *c != 'e'; c++) {
    if (*c == '.')
      continue;
    if (count == 15)
      return 0;
    digits[count++] = *c;
  }
  int exponent = 0;
  if (c + 1 >= end || std::from_chars(c + (c[1] == '+' ? 2 : 1), end, exponent).ec != std::errc())
    return 0;

  char* p = out;
  if (negative)
    *p++ = '-';
  if (exponent < -4 || exponent > 14) {
    *p++ = digits[0];
    *p++ = '.';
    if (count == 1)
      *p++ = '0';
    for (int i = 1; i < count; i++)
      *p++ = digits[i];
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) {
      *p++ = static_cast<char>('0' + magnitude / 100);
      magnitude %= 100;
    }
    *p++ = static_cast<char>('0' + magnitude / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  } else if (exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > exponent; i--)
      *p++ = '0';
    for (int i = 0; i < count; i++)
      *p++ = digits[i];
  } else {
    for (int i = 0; i <= exponent; i++)
      *p++ = i < count ? digits[i] : '0';
    *p++ = '.';
    if (count <= exponent + 1)
      *p++ = '0';
    for (int i = exponent + 1; i < count; i++)
      *p++ = digits[i];
  }
  return static_cast<size_t>(p - out);
}

}  // namespace

SQLiteConnection::SQLiteConnection(const char* filename)
{
  // sqlite3_open reads the file only when the first statement needs it, so a file that is no
  // database (or cannot be read) would only show up later as failing statements. Touching the
  // schema here makes every such file an opening error, and the handle is closed with it.
  // The connection has no lock of its own and SQLite's per-call locking is off: its one user,
  // the store, serialises every call with its own lock.
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(filename ? filename : "", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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
  // Released, not just cleared: after the start-up load the result is large.
  std::vector<const char*>().swap(resultTable);
  std::vector<std::unique_ptr<char[]>>().swap(textBlocks);
  blockUsed = 0;
  blockSize = 0;
  numRows = 0;
  numColumns = 0;
}

int SQLiteConnection::Exec(const BString& sql)
{
  if (!db)
    throw SQLiteError("SQLite error: Trying to Exec() with no connection");
  Cleanup();

  _debugPrintf("SQLiteConnection::Exec(%s);\n", sql.String());
  lastResult = Run(sql.String());
  if (lastResult != SQLITE_OK)
    Cleanup();  // a failed statement leaves no partial result behind
  _debugPrintf("   result: %s\n", GetLastError().String());

  return lastResult == SQLITE_OK ? 0 : -1;
}

// Runs every statement of `sql` in turn, as sqlite3_get_table does, collecting the rows of all
// of them under the header of the first one that yields a row.
int SQLiteConnection::Run(const char* sql)
{
  const char* rest = sql;
  while (rest && *rest) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, rest, -1, &statement, &rest);
    if (rc != SQLITE_OK)
      return rc;
    if (!statement)
      continue;  // only blanks or a comment

    int columns = sqlite3_column_count(statement);
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (resultTable.empty()) {
        numColumns = columns;
        for (int column = 0; column < columns; column++) {
          const char* name = sqlite3_column_name(statement, column);
          resultTable.push_back(name ? Keep(name, std::strlen(name)) : nullptr);
        }
      } else if (columns != numColumns) {
        rc = SQLITE_ERROR;  // rows of different widths cannot share one table
        break;
      }
      for (int column = 0; column < columns; column++) {
        switch (sqlite3_column_type(statement, column)) {
          case SQLITE_NULL:
            resultTable.push_back(nullptr);
            break;
          case SQLITE_INTEGER: {
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(statement, column)).ptr;
            resultTable.push_back(Keep(digits, static_cast<size_t>(end - digits)));
            break;
          }
          case SQLITE_FLOAT: {
            char text[40];
            if (size_t length = ShortRealText(sqlite3_column_double(statement, column), text)) {
              resultTable.push_back(Keep(text, length));
              break;
            }
            [[fallthrough]];
          }
          default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            resultTable.push_back(Keep(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column))));
            break;
          }
        }
      }
      numRows++;
    }
    int finalized = sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
      return rc == SQLITE_ROW ? SQLITE_ERROR : (finalized != SQLITE_OK ? finalized : rc);
  }
  return SQLITE_OK;
}

const char* SQLiteConnection::Keep(const char* text, size_t length)
{
  size_t needed = length + 1;
  if (blockUsed + needed > blockSize) {
    blockSize = needed > kTextBlockSize ? needed : kTextBlockSize;
    textBlocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    blockUsed = 0;
  }
  char* copy = textBlocks.back().get() + blockUsed;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  blockUsed += needed;
  return copy;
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
    if (resultTable[i] && column == resultTable[i])
      return GetValue(row, i);
  }
  throw SQLiteError("SQLite: Field not found in GetValue(int,string)");
}

long long SQLiteConnection::LastInsertRowId() const
{
  return db ? sqlite3_last_insert_rowid(db) : 0;
}
