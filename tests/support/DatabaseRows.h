#pragma once

#include <string>
#include <vector>

// Rows of a query on an SQLite file, each value as text (NULL as "NULL"). Opens and closes its
// own connection, so a test can look at what the till wrote without going through the store.
std::vector<std::vector<std::string>> QueryRows(const std::string& databaseFile, const std::string& sql);
// The single value of a one-row, one-column query; "" when there is none.
std::string QueryValue(const std::string& databaseFile, const std::string& sql);
// Runs SQL on an SQLite file (to lay out a world with given ids); false when it fails.
bool ExecSql(const std::string& databaseFile, const std::string& sql);
// Overwrites one leaf page of a table with garbage, as a damaged disk would: the offset-th leaf
// page counted from the file's start, or from its end when fromEnd. False when there is none.
bool DamageLeafPage(const std::string& databaseFile, const std::string& table, int offset, bool fromEnd);
