// Reading rows of an SQLite file with a connection of the test's own, running and damaging it.

#include "tests/support/DatabaseRows.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

// Tests look into and alter an SQLite file through connections that are opened and closed within
// one call. QueryRows does the reading, QueryValue takes the first cell of its result, and
// DamageLeafPage asks QueryValue where a page lies before it writes past SQLite straight into the
// file. Failure travels as data: a file that cannot be opened gives no rows, while SQL that cannot
// be prepared gives an "error: " row that callers must tell from a real value.
std::vector<std::vector<std::string>> QueryRows(const std::string& databaseFile, const std::string& sql,
                                                RowsAccess access)
{
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  const int flags = access == RowsAccess::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(databaseFile.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still hands back a handle that has to be released; closing a null one
    // does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_busy_timeout(db, 30000);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
  } else {
    rows.push_back({std::string("error: ") + sqlite3_errmsg(db)});
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// An "error: " row from QueryRows comes back here as the value, so "" means no rows, no columns or
// an empty text.
std::string QueryValue(const std::string& databaseFile, const std::string& sql, RowsAccess access)
{
  auto rows = QueryRows(databaseFile, sql, access);
  if (rows.empty() || rows.front().empty())
    return "";
  return rows.front().front();
}

// sqlite3_open creates a missing file, which QueryRows never does. The chain stops at the first
// step that fails, and the connection is closed either way.
bool ExecSql(const std::string& databaseFile, const std::string& sql)
{
  sqlite3* db = nullptr;
  // A till under test may be reading the file at that moment (its start-up backup runs in the
  // background), so a write waits for it as the till's own connection does.
  bool ok = sqlite3_open(databaseFile.c_str(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, 30000) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

bool DamageLeafPage(const std::string& databaseFile, const std::string& table, int offset, bool fromEnd)
{
  const std::string page =
    QueryValue(databaseFile, "SELECT pageno FROM dbstat WHERE name = '" + table + "' AND pagetype = 'leaf' ORDER BY pageno " +
                               (fromEnd ? "DESC" : "ASC") + " LIMIT 1 OFFSET " + std::to_string(offset));
  const std::string size = QueryValue(databaseFile, "PRAGMA page_size");
  if (page.empty() || size.empty() || page.starts_with("error: ") || size.starts_with("error: "))
    return false;
  const int fd = open(databaseFile.c_str(), O_WRONLY);
  if (fd < 0)
    return false;
  const std::string garbage(static_cast<size_t>(std::stoi(size)), '\x5a');
  // Pages are numbered from 1, so page 5 of 4096 bytes starts at 4 * 4096 = 16384. A short write
  // counts as failure.
  const bool written = pwrite(fd, garbage.data(), garbage.size(), off_t(std::stoi(page) - 1) * std::stoi(size)) ==
                       ssize_t(garbage.size());
  close(fd);
  return written;
}
