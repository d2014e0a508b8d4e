// SQLiteHandles: SQLite's connection and statement handles, closed and finalised when they go.

#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// sqlite3_close for a handle that goes; a null handle is let be.
struct CloseSQLiteDatabase {
  void operator()(sqlite3* db) const;
};
// sqlite3_finalize for a statement that goes.
struct FinalizeSQLiteStatement {
  void operator()(sqlite3_stmt* statement) const;
};

// An SQLite connection handle owned: closed on every way out of the code that opened it. Also
// for a handle whose opening failed, which SQLite wants closed as well.
using SQLiteDatabase = std::unique_ptr<sqlite3, CloseSQLiteDatabase>;
// A prepared statement owned: finalised on every way out, a throwing callback included.
using SQLiteStatement = std::unique_ptr<sqlite3_stmt, FinalizeSQLiteStatement>;
