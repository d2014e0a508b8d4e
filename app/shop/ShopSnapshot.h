// Writing the whole shop as its server holds it into a fresh SQLite file laid out like a till's.

#pragma once

#include <string>

#include "app/Result.h"

class PgConnection;

// The whole shop as its server holds it, written into a fresh SQLite file laid out like a till's
// own (products, trades), so that the export reads it as it reads the till's file. The lines
// carry the name of the till that sold them in a column of their own beside the till's columns,
// `till`, and product ids are the server's. Failed with the reason when the server could not be
// read or the file not written.
Result WriteShopSnapshot(PgConnection& server, const std::string& file);
