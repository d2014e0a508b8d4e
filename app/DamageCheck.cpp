// The quick check of the till's database in the background after start-up, and its record.

#include "app/DamageCheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/FileDescriptor.h"
#include "app/PartialFile.h"
#include "app/QuickCheck.h"
#include "app/SQLiteHandles.h"
#include "kit/support/Debug.h"

namespace {

// The lowest disk priority (the idle class) for the calling thread: ioprio_set has no glibc
// wrapper.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

void LowerPriority()
{
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
  syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
}

// What says whether the database changed: the file itself, its size and time, and the counter
// SQLite's header keeps of the commits to it; the write-ahead log's size and time beside it.
struct FileState {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = -1;
  long long seconds = 0;
  long long nanoseconds = 0;
  unsigned long long changes = 0;
  long long logSize = -1;
  long long logSeconds = 0;
  long long logNanoseconds = 0;

  bool operator==(const FileState&) const = default;
  bool Known() const { return size >= 0; }
};

FileState StateOf(const std::string& path)
{
  FileState state;
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen())
    return state;
  struct stat info {};
  unsigned char header[4] = {};
  if (fstat(fd.Get(), &info) == 0 && pread(fd.Get(), header, sizeof header, 24) == ssize_t(sizeof header)) {
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.seconds = info.st_mtim.tv_sec;
    state.nanoseconds = info.st_mtim.tv_nsec;
    state.changes = (unsigned long long)header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3];
  }
  struct stat log {};
  if (stat((path + "-wal").c_str(), &log) == 0) {
    state.logSize = log.st_size;
    state.logSeconds = log.st_mtim.tv_sec;
    state.logNanoseconds = log.st_mtim.tv_nsec;
  }
  return state;
}

std::string Describe(const FileState& state)
{
  std::ostringstream text;
  text << state.device << ' ' << state.inode << ' ' << state.size << ' ' << state.seconds << ' ' << state.nanoseconds
       << ' ' << state.changes << ' ' << state.logSize << ' ' << state.logSeconds << ' ' << state.logNanoseconds
       << '\n';
  return text.str();
}

FileState ReadRecord(const std::string& path)
{
  FileState state;
  std::ifstream in(path);
  if (!(in >> state.device >> state.inode >> state.size >> state.seconds >> state.nanoseconds >> state.changes >>
        state.logSize >> state.logSeconds >> state.logNanoseconds))
    return FileState{};
  return state;
}

// Written under a temporary name and renamed: a record cut off half-way never reads as one.
// Not synced: a record lost in a power cut only means one more check.
void WriteRecord(const std::string& path, const FileState& state)
{
  PartialFile partial(path + ".part");
  {
    std::ofstream out(partial.Path(), std::ios::trunc);
    out << Describe(state);
    if (!out.flush())
      return;
  }
  static_cast<void>(partial.PlaceAs(path));  // a record not put in place only means one more check
}

bool IsDamage(int rc)
{
  return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

bool IsHeldOff(int rc)
{
  return (rc & 0xff) == SQLITE_INTERRUPT || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// What the check does while it holds its shared lock on the database: at its first progress
// call it reads the file's state, which no commit can change until the check is over; at each
// it calls the test seam.
struct DuringCheck {
  const std::string* path;
  const std::function<void(int attempt)>* hook;
  int attempt;
  bool called;
  FileState state;
};

// VM steps between two progress calls: often enough that even a small database's check makes one,
// seldom enough to cost nothing.
constexpr int kStepsPerCall = 1000;

// The longest a sale waits for a check that was asked to let go.
constexpr auto kLettingGo = std::chrono::milliseconds(20);

int DuringCheckCall(void* context)
{
  auto* during = static_cast<DuringCheck*>(context);
  if (!during->called) {
    during->called = true;
    during->state = StateOf(*during->path);
  }
  if (*during->hook)
    (*during->hook)(during->attempt);
  return 0;
}

// DuringCheckCall called by the connection's statements while this lives.
class ProgressCalls {
public:
  ProgressCalls(sqlite3* db, DuringCheck* during) : fDb(db)
  {
    sqlite3_progress_handler(fDb, kStepsPerCall, DuringCheckCall, during);
  }
  ~ProgressCalls() { sqlite3_progress_handler(fDb, 0, nullptr, nullptr); }
  ProgressCalls(const ProgressCalls&) = delete;
  ProgressCalls& operator=(const ProgressCalls&) = delete;

private:
  sqlite3* fDb;
};

// A value shared under a lock (the check's connection, whether it reads) set for as long as
// this lives and set back when it goes, whichever way the check ends; the waiters hear of it.
template <typename T>
class SetWhile {
public:
  SetWhile(std::mutex& lock, std::condition_variable& changed, T& shared, T during, T after)
    : fLock(lock), fChanged(changed), fShared(shared), fAfter(after)
  {
    std::lock_guard hold(fLock);
    fShared = during;
  }
  ~SetWhile()
  {
    {
      std::lock_guard hold(fLock);
      fShared = fAfter;
    }
    fChanged.notify_all();
  }
  SetWhile(const SetWhile&) = delete;
  SetWhile& operator=(const SetWhile&) = delete;

private:
  std::mutex& fLock;
  std::condition_variable& fChanged;
  T& fShared;
  T fAfter;
};

}  // namespace

DamageCheck::DamageCheck(std::string databasePath, Options options)
  : fDatabasePath(std::move(databasePath)), fOptions(std::move(options))
{}

DamageCheck::~DamageCheck()
{
  Stop();
}

std::string DamageCheck::RecordPath(const std::string& databasePath)
{
  return databasePath + "-checked";
}

void DamageCheck::Start(Found found)
{
  std::lock_guard hold(fLock);
  if (fStarted || fStopped)
    return;
  fStarted = true;
  fOutcome = Outcome::kRunning;
  fThread = std::thread([this, found = std::move(found)] { Run(found); });
}

bool DamageCheck::GiveWay()
{
  std::unique_lock hold(fLock);
  if (fDb == nullptr)
    return false;
  fGiveWays.fetch_add(1);
  fLastWanted = std::chrono::steady_clock::now();
  if (!fReading)
    return false;
  sqlite3_interrupt(fDb);
  // A statement interrupted ends within a page or a few steps; the wait is bounded all the same,
  // and then the sale waits as for any other reader.
  return fChanged.wait_for(hold, kLettingGo, [this] { return !fReading; });
}

void DamageCheck::Stop()
{
  {
    std::lock_guard hold(fLock);
    fStopped = true;
    if (fDb != nullptr)
      sqlite3_interrupt(fDb);
  }
  fChanged.notify_all();
  if (fThread.joinable())
    fThread.join();
}

DamageCheck::Outcome DamageCheck::Wait()
{
  std::unique_lock hold(fLock);
  fChanged.wait(hold, [this] { return fOutcome != Outcome::kRunning; });
  return fOutcome;
}

void DamageCheck::Finish(Outcome outcome)
{
  {
    std::lock_guard hold(fLock);
    fOutcome = outcome;
  }
  fChanged.notify_all();
}

void DamageCheck::Run(const Found& found)
{
  LowerPriority();
  const std::string record = RecordPath(fDatabasePath);
  const FileState now = StateOf(fDatabasePath);
  if (now.Known() && now == ReadRecord(record)) {
    Finish(Outcome::kUnchanged);
    return;
  }
  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(fDatabasePath.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  SQLiteDatabase db(opened);  // closed also when the opening failed
  if (rc != SQLITE_OK) {
    _debugPrintf("damage check: %s\n", sqlite3_errmsg(db.get()));
    Finish(Outcome::kNotChecked);
    return;
  }
  // Read through SQLite's own small page cache, not mapped: pages mapped into the till would
  // count as its memory, the whole file of them by the end of the check.
  Outcome outcome = Outcome::kNotChecked;
  {
    const SetWhile<sqlite3*> published(fLock, fChanged, fDb, db.get(), nullptr);  // for GiveWay and Stop
    outcome = CheckUntilDone(db.get(), found);
  }
  db.reset();  // closed before the outcome is told
  Finish(outcome);
}

// Each check is one statement, so that its shared lock goes with it whatever way it ends. The
// state recorded after a sound check is the one read while the check held its lock; a check too
// short to have read it there has the state read before and after it, when the two agree.
DamageCheck::Outcome DamageCheck::CheckUntilDone(sqlite3* db, const Found& found)
{
  for (;;) {
    {
      std::lock_guard hold(fLock);
      if (fStopped)
        return Outcome::kNotChecked;
    }
    const unsigned asked = fGiveWays.load();
    const FileState before = StateOf(fDatabasePath);
    DuringCheck during{&fDatabasePath, &fOptions.duringCheck, fAttempts.fetch_add(1) + 1, false, {}};
    int rc = SQLITE_OK;
    std::string fault;
    {
      const ProgressCalls calls(db, &during);
      const SetWhile<bool> reading(fLock, fChanged, fReading, true, false);
      fault = QuickCheckOn(db, &rc);
    }
    if (fGiveWays.load() != asked || IsHeldOff(rc)) {
      if (IsHeldOff(rc) && fGiveWays.load() == asked) {
        // Locked out by a commit that has not asked yet: it is a sale as well.
        std::lock_guard hold(fLock);
        fLastWanted = std::chrono::steady_clock::now();
      }
      if (!WaitForQuiet())
        return Outcome::kNotChecked;
      continue;
    }
    if (rc == SQLITE_DONE && fault.empty()) {
      if (during.called && during.state.Known())
        WriteRecord(RecordPath(fDatabasePath), during.state);
      else if (before.Known() && before == StateOf(fDatabasePath))
        WriteRecord(RecordPath(fDatabasePath), before);
      return Outcome::kSound;
    }
    if (rc == SQLITE_DONE || IsDamage(rc)) {
      _debugPrintf("damage check: %s\n", fault.c_str());
      if (found)
        found(fault);
      return Outcome::kDamaged;
    }
    _debugPrintf("damage check not done: %s\n", fault.c_str());
    return Outcome::kNotChecked;
  }
}

bool DamageCheck::WaitForQuiet()
{
  std::unique_lock hold(fLock);
  for (;;) {
    if (fStopped)
      return false;
    const auto until = fLastWanted + fOptions.quiet;
    if (std::chrono::steady_clock::now() >= until)
      return true;
    fChanged.wait_until(hold, until);
  }
}
