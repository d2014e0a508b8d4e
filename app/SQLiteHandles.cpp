// Closing SQLite's handles.

#include "app/SQLiteHandles.h"

#include <sqlite3.h>

// Deleters behind the owning handles; a connection's statements must be finalised first, or
// sqlite3_close refuses and leaves it open.
void CloseSQLiteDatabase::operator()(sqlite3* db) const
{
  sqlite3_close(db);
}

void FinalizeSQLiteStatement::operator()(sqlite3_stmt* statement) const
{
  sqlite3_finalize(statement);
}
