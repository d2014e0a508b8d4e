// The report's read-only connection and its statements.
#include "app/report/ReportDatabase.h"

#include <sqlite3.h>

namespace {

// Long enough for any save of the till to finish; the till's own writes are single statements
// or one basket's transaction.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

ReportDatabase::ReportDatabase(const std::string& path) : fPath(path)
{
  // On most failures SQLite still hands back a handle, so Fail can read its message from fDb and
  // the destructor closes it.
  const int result = sqlite3_open_v2(path.c_str(), &fDb, SQLITE_OPEN_READONLY, nullptr);
  if (result != SQLITE_OK) {
    Fail(result);
    return;
  }
  sqlite3_busy_timeout(fDb, kBusyTimeoutMs);
  // sqlite3_open_v2 does not read the file yet; a damaged or foreign file shows at once here.
  ReportStatement check = Prepare("SELECT count(*) FROM sqlite_master");
  // A failure in preparing or stepping this check lands in fError, so one look at Failed() after
  // construction covers opening and reading alike.
  check.Step();
  check.Done();
}

ReportDatabase::~ReportDatabase()
{
  // A null handle is a no-op here, which covers an open that got no memory for one.
  sqlite3_close_v2(fDb);
}

void ReportDatabase::Fail(int result)
{
  if (!fError.empty())
    return;
  // Without a handle only the general text for the result code is left to ask for.
  fError = fDb ? sqlite3_errmsg(fDb) : sqlite3_errstr(result);
  // Failed() is nothing but a test for a non-empty fError, so a failure must not leave an empty
  // text.
  if (fError.empty())
    fError = sqlite3_errstr(result);
}

void ReportDatabase::FailWith(const std::string& reason)
{
  if (fError.empty())
    fError = reason.empty() ? "unknown error" : reason;
}

ReportStatement ReportDatabase::Prepare(const std::string& sql)
{
  sqlite3_stmt* statement = nullptr;
  if (!Failed()) {
    const int result = sqlite3_prepare_v2(fDb, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK)
      Fail(result);
  }
  // After a failure the statement is null; Step() then returns false and the column readers give
  // zero, empty or NULL.
  return ReportStatement(*this, statement);
}

ReportStatement::~ReportStatement()
{
  sqlite3_finalize(fStatement);
}

ReportStatement::ReportStatement(ReportStatement&& other) noexcept
  : fDatabase(other.fDatabase), fStatement(other.fStatement)
{
  // Only one object may finalize the statement, so the source gives it up.
  other.fStatement = nullptr;
}

ReportStatement& ReportStatement::Bind(int index, std::int64_t value)
{
  if (fStatement) {
    const int result = sqlite3_bind_int64(fStatement, index, value);
    // Step() sees this failure and refuses to run with a parameter unset.
    if (result != SQLITE_OK)
      fDatabase.Fail(result);
  }
  return *this;
}

bool ReportStatement::Step()
{
  // A loop over Step() ends here just as at the last row, so its caller has to ask Failed() to
  // tell the two apart.
  if (!fStatement || fDatabase.Failed())
    return false;
  const int result = sqlite3_step(fStatement);
  if (result == SQLITE_ROW)
    return true;
  if (result != SQLITE_DONE)
    fDatabase.Fail(result);
  return false;
}

void ReportStatement::Done()
{
  if (fStatement) {
    // The result is ignored because reset only repeats the error of the last step, which Step()
    // has kept already.
    sqlite3_reset(fStatement);
    // A reset alone keeps the old values; after this each parameter is NULL until it is bound
    // again.
    sqlite3_clear_bindings(fStatement);
  }
}

bool ReportStatement::IsNull(int column) const
{
  return !fStatement || sqlite3_column_type(fStatement, column) == SQLITE_NULL;
}

std::int64_t ReportStatement::Int(int column) const
{
  return fStatement ? sqlite3_column_int64(fStatement, column) : 0;
}

double ReportStatement::Double(int column) const
{
  return fStatement ? sqlite3_column_double(fStatement, column) : 0;
}

std::string ReportStatement::Text(int column) const
{
  const unsigned char* text = fStatement ? sqlite3_column_text(fStatement, column) : nullptr;
  // The length is asked for after the text, so it counts the bytes of the UTF-8 form just made,
  // and a zero byte inside the text does not cut it short.
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(fStatement, column))) : std::string();
}
