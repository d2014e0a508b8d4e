// SQLite's quick check of a database through an open connection, and reading its pages mapped.

#include "app/QuickCheck.h"

#include <sqlite3.h>

#include <string_view>

#include "app/SQLiteHandles.h"

void MapPages(sqlite3* db)
{
  // A file that cannot be mapped is read the usual way, only slower.
  static_cast<void>(sqlite3_exec(db, "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr));
}

std::string QuickCheckOn(sqlite3* db, int* result)
{
  std::string fault;
  sqlite3_stmt* prepared = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &prepared, nullptr);
  const SQLiteStatement statement(prepared);
  sqlite3_stmt* check = statement.get();
  if (rc == SQLITE_OK) {
    int rows = 0;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      const std::string row = text != nullptr ? text : "";
      if (rows++ == 0 && row != "ok")
        fault = row;
      else if (rows > 1 && fault.empty())
        fault = row;
    }
  }
  // The check names the schema it found the fault in on a line of its own; there is only one.
  constexpr std::string_view kSchemaLine = "*** in database main ***\n";
  if (fault.starts_with(kSchemaLine))
    fault.erase(0, kSchemaLine.size());
  if (rc != SQLITE_DONE && fault.empty())
    fault = sqlite3_errmsg(db);
  if (result != nullptr)
    *result = rc;
  return fault;
}
