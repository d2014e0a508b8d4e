// PostgresServer: a PostgreSQL server of a test's own, in a fresh directory, reached by a Unix socket.

#pragma once

#include <string>
#include <vector>

// A PostgreSQL server of a test's own: initdb and pg_ctl from Debian's postgresql package, a
// cluster in a fresh directory under /tmp, reached only by a Unix socket in that directory.
// Run as root, the server runs as the unprivileged user "nobody" (PostgreSQL refuses root), so
// the directory belongs to it. Stopped ("immediate") and removed when the object goes.
class PostgresServer {
public:
  // Where the server takes connections: its Unix socket only, or TCP on 127.0.0.1 as well.
  enum class Reach { kSocket, kLoopbackTcp };

  explicit PostgresServer(Reach reach = Reach::kSocket);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Whether the server runs; when not, Why() says what failed (the test skips).
  bool Ok() const { return fRunning; }
  const std::string& Why() const { return fWhy; }

  // libpq's connection string for the database "ladora" (empty, made at the start), by the
  // socket.
  std::string ConnectionString() const;
  // The same by TCP to 127.0.0.1 (Reach::kLoopbackTcp).
  std::string TcpConnectionString() const { return "host=127.0.0.1 port=5432 dbname=ladora user=ladora"; }
  // The path of the server's socket file.
  std::string SocketPath() const { return fDir + "/.s.PGSQL.5432"; }

  // pg_ctl stop -m immediate: the server ends at once, as if killed, connections cut.
  bool StopImmediately();
  // pg_ctl start, waiting until it takes connections.
  bool Start();

  // Runs SQL on the database; the rows of its result, each value as text. An error gives the
  // single row {"error: " and the server's reason}.
  std::vector<std::vector<std::string>> Query(const std::string& sql) const;
  // The single value of a one-row, one-column query; "" when there is none.
  std::string Value(const std::string& sql) const;

private:
  // Runs a program of the package's bin directory as the server's user; true when it exits 0.
  bool Run(const std::vector<std::string>& arguments) const;

  std::string fDir;
  std::string fBin;
  Reach fReach;
  bool fRunning = false;
  std::string fWhy;
};
