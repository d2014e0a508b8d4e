// A database and the application object's records as text, for comparing before and after a request.

#pragma once

#include <string>

class TradeApp;

// Both tables of a database file, row by row, as text.
std::string DatabaseDump(const std::string& databaseFile);
// Everything a request could have touched: the database and the application object's records
// (counts, baskets with their lines' counts and states, products' stock and validity).
std::string WorldSnapshot(TradeApp& app, const std::string& databaseFile);
