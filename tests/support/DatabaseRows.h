// Rows and values of a query on an SQLite file, read without going through the store.

#pragma once

#include <string>
#include <vector>

// How QueryRows opens the file. A program killed in the middle of a transaction leaves a hot
// rollback journal, and only a connection that may write rolls it back (as the till's next start
// would); a read-only one could not read such a file.
enum class RowsAccess { ReadOnly, ReadWrite };

// Rows of a query on an SQLite file, each value as text (NULL as "NULL"). Opens and closes its
// own connection, so a test can look at what the till wrote without going through the store.
// A query SQLite cannot prepare gives the one row {"error: " and SQLite's reason}.
std::vector<std::vector<std::string>> QueryRows(const std::string& databaseFile, const std::string& sql,
                                                RowsAccess access = RowsAccess::ReadOnly);
// The single value of a one-row, one-column query; "" when there is none.
std::string QueryValue(const std::string& databaseFile, const std::string& sql,
                       RowsAccess access = RowsAccess::ReadOnly);
// Runs SQL on an SQLite file (to lay out a world with given ids); false when it fails.
bool ExecSql(const std::string& databaseFile, const std::string& sql);
// Overwrites one leaf page of a table with garbage, as a damaged disk would: the offset-th leaf
// page counted from the file's start, or from its end when fromEnd. False when there is none.
bool DamageLeafPage(const std::string& databaseFile, const std::string& table, int offset, bool fromEnd);
