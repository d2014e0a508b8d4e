// SQLite's quick check of a database through an open connection, and reading its pages mapped.

#pragma once

#include <string>

struct sqlite3;

// SQLite's quick check through a connection: empty when the database is sound, the first fault
// found otherwise (a line of the check's, or SQLite's error when the check itself failed). With
// `result`, the check statement's last SQLite result code (SQLITE_DONE when it ran to its end,
// SQLITE_INTERRUPT when it was interrupted, ...).
std::string QuickCheckOn(sqlite3* db, int* result = nullptr);

// Pages read straight from the file's cache, not copied into SQLite's own: the check is a fifth
// faster. Set before the connection's first read.
void MapPages(sqlite3* db);
