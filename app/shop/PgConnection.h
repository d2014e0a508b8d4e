// PgConnection: one connection to a PostgreSQL server and the results of its statements.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One connection to a PostgreSQL server and the results of its statements, over libpq.

// libpq's own handles; only PgConnection.cpp includes its header.
struct pg_conn;
struct pg_result;

// A statement's result; empty (not Ok) when the statement could not be sent at all.
class PgResult {
public:
  PgResult() = default;
  explicit PgResult(pg_result* result) : fResult(result) {}

  // The statement ran: a command completed or rows came back.
  bool Ok() const;
  int Rows() const;
  int Columns() const;
  // "" for an SQL NULL or a cell outside the result.
  std::string Text(int row, int column) const;
  long long Int(int row, int column) const;
  // How many rows an INSERT, UPDATE or DELETE touched.
  long long Affected() const;

private:
  struct Clear {
    void operator()(pg_result* result) const;
  };
  std::unique_ptr<pg_result, Clear> fResult;
};

// The parameters of a statement, in order; nullopt is an SQL NULL. Values always go as
// parameters, never into the statement's text, so no text from a product or a setting can
// change what a statement does.
using PgParameters = std::vector<std::optional<std::string>>;

// A connection, made in the constructor; Ok() tells whether it stands. Every call is made in
// the calling thread and waits for the server; one thread at a time.
class PgConnection {
public:
  // The timeouts that notice a server gone within a few seconds (connect_timeout, TCP
  // keep-alives, tcp_user_timeout) come first, so that the connection string can override them.
  explicit PgConnection(const std::string& connectionString);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  bool Ok() const;
  // libpq's message for the connection's last failure.
  std::string Error() const;

  PgResult Exec(const char* sql, const PgParameters& parameters = {});
  // Runs statements that take no parameters and return nothing; false at the first failure.
  [[nodiscard]] bool ExecAll(const std::vector<const char*>& statements);

  // The socket to wait on for notifications; -1 without a connection.
  int Socket() const;
  // Reads what the server has sent and returns the channels notified since the last call;
  // false (and nothing) once the connection is broken.
  [[nodiscard]] bool TakeNotifications(std::vector<std::string>* channels);

private:
  pg_conn* fConnection = nullptr;
};
