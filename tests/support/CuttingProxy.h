// CuttingProxy: a go-between before a PostgreSQL socket that can lose a statement's answer.

#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

// A go-between on a Unix socket in front of a PostgreSQL server's socket, passing every byte
// both ways, that can lose the answer to a statement: once armed, the next connection that sends
// the marker text (say "COMMIT") has it passed on, the server's answer read and thrown away, and
// both sides cut, as a network that fails at the worst moment would.
class CuttingProxy {
public:
  // serverSocket: the path of the server's socket file (directory/.s.PGSQL.port).
  explicit CuttingProxy(std::string serverSocket);
  ~CuttingProxy();
  CuttingProxy(const CuttingProxy&) = delete;
  CuttingProxy& operator=(const CuttingProxy&) = delete;

  bool Ok() const { return fListener >= 0; }
  // libpq's connection string for the database "ladora" through the go-between.
  std::string ConnectionString() const;
  void CutAfterNext(const std::string& marker);
  // How many answers were lost so far.
  int Cuts() const { return fCuts.load(); }

private:
  void Run();

  TempDir fDir;
  std::string fServerSocket;
  int fListener = -1;
  int fStopFd = -1;
  std::mutex fLock;  // guards fMarker
  std::string fMarker;
  std::atomic<int> fCuts{0};
  std::thread fThread;
};
