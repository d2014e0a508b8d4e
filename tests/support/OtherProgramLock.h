// OtherProgramLock: another program that holds a database's write lock when told.

#pragma once

#include <sys/types.h>

#include <string>

// Another program that takes and lets go of a database's write lock when told, as a sqlite3
// shell in a transaction or a backup tool would. It is a child process: SQLite shares one set
// of file locks among all connections of a process, and a second connection inside the test
// process does not meet the till's connection as another program's would.
//
// Make it before the till starts its threads: the child is forked and uses SQLite.
class OtherProgramLock {
public:
  explicit OtherProgramLock(const std::string& databaseFile);
  ~OtherProgramLock();
  OtherProgramLock(const OtherProgramLock&) = delete;
  OtherProgramLock& operator=(const OtherProgramLock&) = delete;

  // BEGIN IMMEDIATE in the other program; true once it holds the lock.
  bool Take();
  // COMMIT there; true once the lock is gone.
  bool Release();

private:
  bool Ask(char command);

  pid_t fChild = -1;
  int fToChild = -1;
  int fFromChild = -1;
};
