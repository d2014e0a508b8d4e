// The child process that takes and lets go of a database's write lock on command.

#include "tests/support/OtherProgramLock.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's loop: one byte a command, one byte back, 1 for done.
[[noreturn]] void Serve(const std::string& databaseFile, int commands, int answers)
{
  sqlite3* db = nullptr;
  // Its COMMIT waits for the till's connection as a shell's would: the till, waiting for the
  // lock, looks in now and then with a read lock, and a COMMIT that meets it fails otherwise,
  // keeping the lock.
  const bool open = sqlite3_open(databaseFile.c_str(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, 30000) == SQLITE_OK;
  char command = 0;
  while (read(commands, &command, 1) == 1) {
    const char* sql = command == 'T' ? "BEGIN IMMEDIATE" : "COMMIT";
    const char done = open && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
    if (write(answers, &done, 1) != 1)
      break;
  }
  sqlite3_close(db);
  _exit(0);
}

}  // namespace

OtherProgramLock::OtherProgramLock(const std::string& databaseFile)
{
  int down[2];
  int up[2];
  if (pipe(down) != 0)
    return;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return;
  }
  fChild = fork();
  if (fChild == 0) {
    close(down[1]);
    close(up[0]);
    Serve(databaseFile, down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  fToChild = down[1];
  fFromChild = up[0];
}

OtherProgramLock::~OtherProgramLock()
{
  if (fToChild >= 0)
    close(fToChild);  // the child ends on end of file, letting go of what it holds
  if (fFromChild >= 0)
    close(fFromChild);
  if (fChild > 0)
    waitpid(fChild, nullptr, 0);
}

bool OtherProgramLock::Take()
{
  return Ask('T');
}

bool OtherProgramLock::Release()
{
  return Ask('R');
}

bool OtherProgramLock::Ask(char command)
{
  if (fChild <= 0)
    return false;
  char done = 0;
  return write(fToChild, &command, 1) == 1 && read(fFromChild, &done, 1) == 1 && done == 1;
}
