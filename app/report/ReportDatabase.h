// A read-only connection to the till's database for the report, with prepared statements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class ReportStatement;

// Opens the database for reading only and never creates it, so that a report on a mistyped path
// fails instead of leaving an empty database behind. Each statement runs as a read transaction
// of its own: the till, which may be selling at the same time, waits for one short statement at
// most, never for the whole report. A statement that meets the till's write lock waits for it.
// The first failure is kept as the reason; what follows it does nothing.
class ReportDatabase {
public:
  explicit ReportDatabase(const std::string& path);
  ~ReportDatabase();
  ReportDatabase(const ReportDatabase&) = delete;
  ReportDatabase& operator=(const ReportDatabase&) = delete;

  const std::string& Path() const { return fPath; }
  bool Failed() const { return !fError.empty(); }
  // Fails the connection with a reason found elsewhere (another connection's), unless it has
  // failed already.
  void FailWith(const std::string& reason);
  // SQLite's text for the first failure.
  const std::string& Error() const { return fError; }

  // A statement of this connection; one that cannot be prepared fails the connection.
  ReportStatement Prepare(const std::string& sql);

private:
  friend class ReportStatement;
  void Fail(int result);

  std::string fPath;
  sqlite3* fDb = nullptr;
  std::string fError;
};

// One prepared statement: bind, step through the rows, read their columns. Each run ends with
// Done(), which resets it and so lets the read lock go.
class ReportStatement {
public:
  ReportStatement(ReportDatabase& database, sqlite3_stmt* statement) : fDatabase(database), fStatement(statement) {}
  ~ReportStatement();
  ReportStatement(ReportStatement&& other) noexcept;
  ReportStatement(const ReportStatement&) = delete;
  ReportStatement& operator=(const ReportStatement&) = delete;

  ReportStatement& Bind(int index, std::int64_t value);
  // True while there is a row; false at the end or on a failure (see ReportDatabase::Failed).
  bool Step();
  void Done();

  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;

private:
  ReportDatabase& fDatabase;
  sqlite3_stmt* fStatement;
};
