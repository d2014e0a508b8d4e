// One connection to a PostgreSQL server and the results of its statements, over libpq.

#include "app/shop/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "kit/support/Debug.h"

void PgResult::Clear::operator()(pg_result* result) const
{
  PQclear(result);
}

int PgResult::Rows() const
{
  return fResult ? PQntuples(fResult.get()) : 0;
}

int PgResult::Columns() const
{
  return fResult ? PQnfields(fResult.get()) : 0;
}

bool PgResult::Ok() const
{
  if (!fResult)
    return false;
  const ExecStatusType status = PQresultStatus(fResult.get());
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string PgResult::Text(int row, int column) const
{
  if (!fResult || row < 0 || row >= PQntuples(fResult.get()) || column < 0 || column >= PQnfields(fResult.get()))
    return "";
  return PQgetvalue(fResult.get(), row, column);
}

long long PgResult::Int(int row, int column) const
{
  return std::atoll(Text(row, column).c_str());
}

long long PgResult::Affected() const
{
  return fResult ? std::atoll(PQcmdTuples(fResult.get())) : 0;
}

PgConnection::PgConnection(const std::string& connectionString)
{
  // keepalives_idle + keepalives_interval * keepalives_count (an idle connection) and
  // tcp_user_timeout (one waiting for an answer) stay under five seconds; a Unix socket notices
  // a server gone at once anyway.
  const char* keys[] = {"connect_timeout", "keepalives",      "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "tcp_user_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"3", "1", "2", "1", "2", "3000", "ladora", connectionString.c_str(), nullptr};
  fConnection = PQconnectdbParams(keys, values, 1);
  // The server's notices and warnings ("terminating connection ...") join the till's own
  // diagnostic output instead of going to standard error on their own.
  if (fConnection != nullptr)
    PQsetNoticeProcessor(fConnection, [](void*, const char* text) { _debugPrintf("shop server: %s", text); }, nullptr);
}

PgConnection::~PgConnection()
{
  PQfinish(fConnection);
}

bool PgConnection::Ok() const
{
  return fConnection != nullptr && PQstatus(fConnection) == CONNECTION_OK;
}

std::string PgConnection::Error() const
{
  return fConnection ? PQerrorMessage(fConnection) : "out of memory";
}

PgResult PgConnection::Exec(const char* sql, const PgParameters& parameters)
{
  if (fConnection == nullptr)
    return PgResult();
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& parameter : parameters)
    values.push_back(parameter ? parameter->c_str() : nullptr);
  return PgResult(PQexecParams(fConnection, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
}

bool PgConnection::ExecAll(const std::vector<const char*>& statements)
{
  for (const char* statement : statements) {
    if (!Exec(statement).Ok())
      return false;
  }
  return true;
}

int PgConnection::Socket() const
{
  return fConnection ? PQsocket(fConnection) : -1;
}

bool PgConnection::TakeNotifications(std::vector<std::string>* channels)
{
  if (!Ok() || PQconsumeInput(fConnection) == 0)
    return false;
  while (PGnotify* notice = PQnotifies(fConnection)) {
    channels->push_back(notice->relname);
    PQfreemem(notice);
  }
  return Ok();
}
