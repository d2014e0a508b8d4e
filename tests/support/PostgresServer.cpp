// A PostgreSQL server of a test's own, in a temporary directory.

#include "tests/support/PostgresServer.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/shop/PgConnection.h"

namespace {

// The newest installed version's bin directory, or "".
std::string PostgresBin()
{
  // Zeroed because globfree below runs even when glob fails or finds nothing.
  glob_t found{};
  std::string bin;
  // glob returns its paths sorted as text and the last one is taken: with 15 and 17 installed,
  // ".../17/bin/pg_ctl" gives ".../17/bin".
  if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    bin = std::filesystem::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
  globfree(&found);
  return bin;
}

}  // namespace

PostgresServer::PostgresServer(Reach reach) : fBin(PostgresBin()), fReach(reach)
{
  if (fBin.empty()) {
    fWhy = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin)";
    return;
  }
  char pattern[] = "/tmp/ladora-pg-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    fWhy = "no temporary directory";
    return;
  }
  // Set only once the directory exists: the destructor takes an empty fDir to mean that there is
  // nothing to stop or remove.
  fDir = pattern;
  // mkdtemp opens the directory to its owner alone (mode 0700), so initdb, run as nobody, could
  // not enter it while root owns it.
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || chown(fDir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      fWhy = "cannot hand the directory to the user nobody";
      return;
    }
  }
  if (!Run({"initdb", "-D", fDir + "/data", "-U", "ladora", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"})) {
    fWhy = "initdb failed (see " + fDir + "/commands.log)";
    return;
  }
  if (!Start()) {
    fWhy = "the server did not start (see " + fDir + "/server.log)";
    return;
  }
  // CREATE DATABASE needs a connection to a database that exists already, hence "postgres", which
  // initdb makes. A host that begins with a slash is to libpq the directory of the socket.
  PgConnection admin("host=" + fDir + " port=5432 dbname=postgres user=ladora");
  if (!admin.Ok() || !admin.Exec("CREATE DATABASE ladora").Ok()) {
    fWhy = "no database: " + admin.Error();
    fRunning = false;
  }
}

PostgresServer::~PostgresServer()
{
  if (fDir.empty())
    return;
  StopImmediately();
  // With an error_code, remove_all reports a file system error there instead of throwing, which
  // would end the program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(fDir, ignored);
}

std::string PostgresServer::ConnectionString() const
{
  return "host=" + fDir + " port=5432 dbname=ladora user=ladora";
}

bool PostgresServer::Start()
{
  // fsync off: a test's cluster need not survive a power loss, and the tests run faster.
  fRunning = Run({"pg_ctl", "-D", fDir + "/data", "-l", fDir + "/server.log", "-w", "-t", "60", "-o",
                  "-k " + fDir + " -c listen_addresses='" + (fReach == Reach::kLoopbackTcp ? "127.0.0.1" : "") +
                    "' -c fsync=off -c port=5432",
                  "start"});
  return fRunning;
}

bool PostgresServer::StopImmediately()
{
  if (!fRunning)
    return true;
  // A failed stop leaves fRunning true, so a later call, the destructor's included, tries again.
  fRunning = !Run({"pg_ctl", "-D", fDir + "/data", "-m", "immediate", "-w", "stop"});
  return !fRunning;
}

bool PostgresServer::Run(const std::vector<std::string>& arguments) const
{
  const std::string program = fBin + "/" + arguments[0];
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  // execv does not search PATH, so the bare name is replaced by the full path. The pointers borrow
  // from arguments and program, which both outlive the fork.
  argv[0] = const_cast<char*>(program.c_str());
  argv.push_back(nullptr);
  const std::string log = fDir + "/commands.log";
  const char* directory = fDir.c_str();
  // Looked up before the fork, since getpwnam may allocate or take locks that another thread held
  // at that moment. Null means no change of user.
  const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  const uid_t uid = nobody ? nobody->pw_uid : 0;
  const gid_t gid = nobody ? nobody->pw_gid : 0;

  const pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    // Only what is safe between fork and exec in a program with threads.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      if (nobody && fchown(out, uid, gid) != 0)
        _exit(126);
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0)
      dup2(none, 0);
    // The user goes last: after setuid the process no longer has the right to change its groups.
    if (nobody && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(126);
    // The test's working directory may be gone or closed to the server's user; initdb and the
    // server need one they can read.
    if (chdir(directory) != 0)
      _exit(126);
    // Returns only on failure. _exit then skips the exit handlers and stdio buffers copied from
    // the test process.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child ended by a signal counts as failed, as do the codes 126 and 127 from above.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::vector<std::string>> PostgresServer::Query(const std::string& sql) const
{
  // Each call connects anew, so temporary tables or an open transaction do not carry over to the
  // next.
  PgConnection connection(ConnectionString());
  const PgResult result = connection.Exec(sql.c_str());
  if (!result.Ok())
    return {{"error: " + connection.Error()}};
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < result.Rows(); ++row) {
    std::vector<std::string>& values = rows.emplace_back();
    for (int column = 0; result.Columns() > column; ++column)
      values.push_back(result.Text(row, column));
  }
  return rows;
}

std::string PostgresServer::Value(const std::string& sql) const
{
  // A failed query yields its "error: ..." text here, not "", because Query returns that as a row.
  const auto rows = Query(sql);
  return rows.empty() || rows[0].empty() ? "" : rows[0][0];
}
