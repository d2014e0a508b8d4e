// Checked copies of the database, taken while the till has it open, and their thinning.

#include "app/Backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "app/DamageReason.h"
#include "app/FileDescriptor.h"
#include "app/PartialFile.h"
#include "app/QuickCheck.h"
#include "kit/kernel/OS.h"

namespace {

// How long the copy waits, all steps together, for sales being stored before it gives up.
constexpr auto kBusyLimit = std::chrono::seconds(30);
// The rest between two steps.
constexpr auto kPause = std::chrono::milliseconds(1);
// Pages written between two fdatasyncs of a copy that gives way: 4 MiB of 4 KiB pages.
constexpr int kPagesPerSync = 1024;
// At full pace the copy goes in about this many steps, so that its progress can be shown; at
// least kPagesPerSync pages each, since a step costs little once it is that large.
constexpr int kFullPaceSteps = 50;
constexpr std::time_t kDay = 24 * 60 * 60;
constexpr std::time_t kWeek = 7 * kDay;
// "2026-12-21_09-05-00"
constexpr const char* kStampFormat = "%Y-%m-%d_%H-%M-%S";
constexpr size_t kStampLength = 19;
constexpr const char* kPartialSuffix = ".part";

// A database path taken apart: its directory, its file name without the last extension, and
// that extension with its dot (empty when there is none).
struct PathParts {
  std::string directory;
  std::string stem;
  std::string extension;
};

PathParts Split(const std::string& path)
{
  const size_t slash = path.rfind('/');
  PathParts parts;
  parts.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    parts.stem = name;
  } else {
    parts.stem = name.substr(0, dot);
    parts.extension = name.substr(dot);
  }
  return parts;
}

bool IsStamp(const std::string& text)
{
  if (text.size() != kStampLength)
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char expected = i == 4 || i == 7 || i == 13 || i == 16 ? '-' : i == 10 ? '_' : '0';
    if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected)
      return false;
  }
  return true;
}

// Whether `file` is a copy of this database (or one cut off half-way, `partial`).
bool IsCopy(const std::string& file, const PathParts& parts, bool* partial)
{
  std::string name = file;
  *partial = name.size() > std::strlen(kPartialSuffix) && name.ends_with(kPartialSuffix);
  if (*partial)
    name.resize(name.size() - std::strlen(kPartialSuffix));
  const std::string prefix = parts.stem + "_";
  if (!name.starts_with(prefix) || !name.ends_with(parts.extension) ||
      name.size() != prefix.size() + kStampLength + parts.extension.size())
    return false;
  return IsStamp(name.substr(prefix.size(), kStampLength));
}

std::string ErrorText(sqlite3* db, int rc)
{
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// An open directory, read entry by entry and closed whichever way the reading ends.
class DirectoryEntries {
public:
  explicit DirectoryEntries(const std::string& path) : fDirectory(opendir(path.c_str())) {}
  ~DirectoryEntries()
  {
    if (fDirectory != nullptr)
      closedir(fDirectory);
  }
  DirectoryEntries(const DirectoryEntries&) = delete;
  DirectoryEntries& operator=(const DirectoryEntries&) = delete;

  // The next entry's name, or null at the end (and for a directory that could not be opened).
  const char* Next() const
  {
    const dirent* entry = fDirectory != nullptr ? readdir(fDirectory) : nullptr;
    return entry != nullptr ? entry->d_name : nullptr;
  }

private:
  DIR* fDirectory;
};

// Both connections of one copy, closed whatever way it ends.
class Connections {
public:
  ~Connections()
  {
    if (backup != nullptr)
      sqlite3_backup_finish(backup);
    if (target != nullptr)
      sqlite3_close(target);
    if (source != nullptr)
      sqlite3_close(source);
  }
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  sqlite3_backup* backup = nullptr;
};

std::string Mebibytes(std::uint64_t bytes)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MiB", double(bytes) / double(1 << 20));
  return text;
}

bool StatvfsSpace(const std::string& directory, Backup::DiskSpace* space)
{
  struct statvfs info {};
  if (statvfs(directory.c_str(), &info) != 0)
    return false;
  space->total = std::uint64_t(info.f_blocks) * info.f_frsize;
  space->available = std::uint64_t(info.f_bavail) * info.f_frsize;
  return true;
}

std::uint64_t FileSize(const std::string& path)
{
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

// The last time the file was written, or none when it does not exist.
bool ModifiedAt(const std::string& path, timespec* when)
{
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return false;
  *when = info.st_mtim;
  return true;
}

bool Before(const timespec& a, const timespec& b)
{
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The local time a copy's name says it was taken at.
std::time_t StampTime(const std::string& stamp)
{
  std::tm local{};
  if (std::sscanf(stamp.c_str(), "%d-%d-%d_%d-%d-%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                  &local.tm_min, &local.tm_sec) != 6)
    return 0;
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

int MonthOf(std::time_t when)
{
  std::tm local{};
  localtime_r(&when, &local);
  return local.tm_year * 12 + local.tm_mon;
}

std::string QuickCheck(const std::string& path)
{
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK)
    MapPages(db);
  const std::string fault = rc == SQLITE_OK ? QuickCheckOn(db) : ErrorText(db, rc);
  sqlite3_close(db);
  return fault;
}

// The check of a copy at full pace, run on the database itself beside the copy instead of on
// the copy after it: the check costs about as much as the copy, and the day's end waits for
// both. It is the same check: the copy is the database page for page, and a read transaction
// opened before the copy begins holds every write off until the copy is done, so that the state
// checked is the state copied. A database with a write-ahead log does not hold writers off
// that way; its copy is checked after it, as a copy taken during the day is.
class CheckBeside {
public:
  explicit CheckBeside(const std::string& path)
  {
    if (sqlite3_open_v2(path.c_str(), &fDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return;
    sqlite3_busy_timeout(fDb, 1000);
    MapPages(fDb);
    sqlite3_stmt* mode = nullptr;
    bool logged = true;
    if (sqlite3_prepare_v2(fDb, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW)
      logged = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    if (logged ||
        sqlite3_exec(fDb, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
      return;
    fHeld = true;
    fThread = std::thread([this] { fFault = QuickCheckOn(fDb); });
  }
  ~CheckBeside()
  {
    if (fThread.joinable())
      fThread.join();
    if (fHeld)
      sqlite3_exec(fDb, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(fDb);
  }
  CheckBeside(const CheckBeside&) = delete;
  CheckBeside& operator=(const CheckBeside&) = delete;

  // Whether the check runs: false when the copy must be checked after it.
  bool Running() const { return fHeld; }
  // The check's outcome, once it is done: empty when sound.
  std::string Finish()
  {
    if (fThread.joinable())
      fThread.join();
    return fFault;
  }

private:
  sqlite3* fDb = nullptr;
  bool fHeld = false;
  std::string fFault;
  std::thread fThread;
};

bool IsDamage(int rc)
{
  return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

Result Failed(const std::string& text, int rc, bool* damaged)
{
  *damaged = IsDamage(rc);
  return Result::Failed(text);
}

// The rest of a file copied through a buffer, where the file system copies no ranges.
bool CopyByReading(int in, int out, std::uint64_t size, std::uint64_t* done)
{
  std::vector<char> buffer(1 << 20);
  while (*done < size) {
    const ssize_t got = pread(in, buffer.data(), buffer.size(), off_t(*done));
    if (got <= 0)
      return false;
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = pwrite(out, buffer.data() + put, size_t(got - put), off_t(*done) + put);
      if (wrote <= 0)
        return false;
      put += wrote;
    }
    *done += std::uint64_t(got);
  }
  return true;
}

// The database file copied as it lies, like cp: only while a read transaction holds every
// write off (CheckBeside), when the file is one consistent state. In steps, for the progress.
Result CopyWhole(const std::string& from, const std::string& to, const Backup::Progress& progress)
{
  const FileDescriptor input(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  FileDescriptor output(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640));
  const int in = input.Get();
  const int out = output.Get();
  struct stat info {};
  bool ok = in >= 0 && out >= 0 && fstat(in, &info) == 0;
  const std::uint64_t size = ok ? std::uint64_t(info.st_size) : 0;
  const std::uint64_t step = std::max<std::uint64_t>(size / kFullPaceSteps, 1 << 22);
  std::uint64_t done = 0;
  while (ok && done < size) {
    const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, std::min(step, size - done), 0);
    if (copied < 0 && errno == EINTR)
      continue;
    if (copied <= 0) {
      ok = copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP)
             ? CopyByReading(in, out, size, &done)
             : false;
      break;
    }
    done += std::uint64_t(copied);
    if (progress)
      progress(double(done) / double(size));
  }
  if (!ok)
    return Result::Failed(std::strerror(errno != 0 ? errno : EIO));
  if (!output.Close())
    return Result::Failed(std::strerror(errno));
  return Result();
}

}  // namespace

Backup::Backup(std::string databasePath, std::string directory)
  : fDatabasePath(std::move(databasePath)), fDirectory(std::move(directory)), fDiskSpace(StatvfsSpace)
{}

Backup::~Backup()
{
  Wait();
}

std::string Backup::FileName(const std::string& databasePath, std::time_t when)
{
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[kStampLength + 1];
  std::strftime(stamp, sizeof stamp, kStampFormat, &local);
  const PathParts parts = Split(databasePath);
  return parts.stem + "_" + stamp + parts.extension;
}

std::string Backup::DefaultDirectory(const std::string& databasePath)
{
  const std::string directory = Split(databasePath).directory;
  return directory == "/" ? "/backup" : directory + "/backup";
}

// Walking from the newest copy back, a copy in a week or month already kept for is dropped, so
// each keeps its newest. Weeks and months are counted from fixed points, not from now: the copy
// kept for a week stays the one kept as time goes on.
std::vector<bool> Backup::Thin(const std::vector<std::time_t>& times, std::time_t now)
{
  std::vector<bool> keep(times.size(), false);
  std::set<std::time_t> weeks;
  std::set<int> months;
  const int thisMonth = MonthOf(now);
  for (size_t i = times.size(); i-- > 0;) {
    const std::time_t age = now - times[i];
    if (i + 1 == times.size() || age < kKeepAllDays * kDay)
      keep[i] = true;
    else if (age < kKeepAllDays * kDay + kKeepWeeks * kWeek)
      keep[i] = weeks.insert(times[i] / kWeek).second;
    else if (thisMonth - MonthOf(times[i]) <= kKeepMonths)
      keep[i] = months.insert(MonthOf(times[i])).second;
  }
  return keep;
}

ResultOf<std::string> Backup::TakeNow(BackupPace pace, BackupNeed need, const Progress& progress)
{
  std::lock_guard running(fRunning);
  return Take(pace, need, progress);
}

ResultOf<std::string> Backup::Take(BackupPace pace, BackupNeed need, const Progress& progress)
{
  if (mkdir(fDirectory.c_str(), 0750) != 0 && errno != EEXIST)
    return Result::Failed(std::strerror(errno));
  if (need == BackupNeed::kIfChanged && Unchanged(NewestCopy()))
    return std::string();  // none needed
  if (Result room = RoomFor(); !room)
    return room;
  const std::string target = fDirectory + "/" + FileName(fDatabasePath, std::time_t(real_time_clock()));
  if (Result copied = Copy(target, pace, progress); !copied)
    return copied;
  Rotate();
  return target;
}

void Backup::TakeInBackground(std::function<void(const Result& outcome)> done, BackupPace pace, BackupNeed need,
                              Progress progress)
{
  Wait();
  fThread = std::thread([this, done = std::move(done), pace, need, progress = std::move(progress)] {
    const Result outcome = TakeNow(pace, need, progress);
    if (done)
      done(outcome);
  });
}

void Backup::Wait()
{
  if (fThread.joinable())
    fThread.join();
}

std::vector<std::string> Backup::Copies() const
{
  const PathParts parts = Split(fDatabasePath);
  std::vector<std::string> copies;
  const DirectoryEntries directory(fDirectory);
  while (const char* entry = directory.Next()) {
    bool partial = false;
    const std::string name = entry;
    if (IsCopy(name, parts, &partial) && !partial)
      copies.push_back(name);
  }
  // The names sort as their times do.
  std::sort(copies.begin(), copies.end());
  return copies;
}

std::string Backup::NewestCopy() const
{
  const std::vector<std::string> copies = Copies();
  return copies.empty() ? std::string() : fDirectory + "/" + copies.back();
}

// A copy's file carries the time its copying began (a second earlier, so that the file
// system's coarse clock cannot put a write that came after it before it). The database is
// unchanged when neither it nor its write-ahead log was written since.
bool Backup::Unchanged(const std::string& newest) const
{
  timespec copied{};
  timespec written{};
  if (newest.empty() || !ModifiedAt(newest, &copied) || !ModifiedAt(fDatabasePath, &written))
    return false;
  timespec logged{};
  if (ModifiedAt(fDatabasePath + "-wal", &logged) && Before(written, logged))
    written = logged;
  return Before(written, copied);
}

Result Backup::RoomFor() const
{
  DiskSpace space;
  if (!fDiskSpace || !fDiskSpace(fDirectory, &space))
    return Result();  // a disk that cannot tell is tried; a write that fails still says why
  const std::uint64_t need = FileSize(fDatabasePath) + FileSize(fDatabasePath + "-wal");
  const std::uint64_t reserve = std::clamp(space.total / 20, kMinReserve, kMaxReserve);
  if (space.available >= need + reserve)
    return Result();
  return Result::Failed("zu wenig freier Platz auf dem Datenträger: die Sicherung braucht " + Mebibytes(need) +
                        ", frei sind " + Mebibytes(space.available) + ", und " + Mebibytes(reserve) +
                        " sollen frei bleiben");
}

Result Backup::Copy(const std::string& target, BackupPace pace, const Progress& progress)
{
  PartialFile partial(target + kPartialSuffix);  // a copy that fails at any step leaves nothing behind
  timespec began{};
  clock_gettime(CLOCK_REALTIME, &began);
  // The partial copy goes by itself on every way out but the last.
  auto fail = [&](std::string why, bool damaged = false) {
    if (damaged)
      why = DamageReason(why, NewestCopy());
    return Result::Failed(why);
  };
  std::optional<CheckBeside> beside;
  if (pace == BackupPace::kFull)
    beside.emplace(fDatabasePath);
  bool damaged = false;
  if (const Result copied = beside && beside->Running() ? CopyWhole(fDatabasePath, partial.Path(), progress)
                                                        : CopyPages(partial.Path(), pace, progress, &damaged);
      !copied)
    return fail(copied.Reason(), damaged);
  // Synced first: at full pace the sync goes on while the check beside still runs.
  if (!SyncFile(partial.Path()))
    return fail(std::strerror(errno));
  // The copy is the database page for page: a fault in it is a fault of the database (or of
  // the disk the copy went to), and such a copy is no backup.
  const std::string fault = beside && beside->Running() ? beside->Finish() : QuickCheck(partial.Path());
  if (!fault.empty())
    return fail(fault, true);
  const timespec stamp[2] = {{0, UTIME_OMIT}, {began.tv_sec - 1, began.tv_nsec}};
  utimensat(AT_FDCWD, partial.Path().c_str(), stamp, 0);
  if (!partial.PlaceAs(target))
    return fail(std::strerror(errno));
  SyncDirectory(fDirectory);
  return Result();
}

// The copy through SQLite's online backup, a few pages at a time (or, hurried, in large steps);
// failed with the reason, and whether it is damage, otherwise.
Result Backup::CopyPages(const std::string& partial, BackupPace pace, const Progress& progress, bool* damaged)
{
  Connections db;
  int rc = sqlite3_open_v2(fDatabasePath.c_str(), &db.source, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK)
    return Failed(ErrorText(db.source, rc), rc, damaged);
  rc = sqlite3_open_v2(partial.c_str(), &db.target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK)
    return Failed(ErrorText(db.target, rc), rc, damaged);
  // The copy needs no journal of its own: until it is whole and renamed it is no backup.
  sqlite3_exec(db.target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  // Giving way, what the copy has written goes to the disk every few megabytes, not all at
  // the end: a sale's own fsync would otherwise have to wait for the copy's data on many file
  // systems. At full pace no sale waits, and one sync at the end is the fastest.
  const FileDescriptor written(pace == BackupPace::kGiveWay ? open(partial.c_str(), O_RDONLY | O_CLOEXEC) : -1);
  int unsynced = 0;
  db.backup = sqlite3_backup_init(db.target, "main", db.source, "main");
  if (db.backup == nullptr)
    return Failed(sqlite3_errmsg(db.target), SQLITE_ERROR, damaged);

  // A step that finds the database locked while a sale is being stored tries again a
  // millisecond later. SQLite's own busy handler would wait longer and longer between tries
  // and so hardly ever find the gap between two sales.
  auto full = [&] { return pace == BackupPace::kFull || fHurry.load(); };
  int pages = full() ? kPagesPerSync : kPagesPerStep;
  int restarts = 0;
  int lastRemaining = -1;
  std::chrono::steady_clock::duration busy{};
  do {
    rc = sqlite3_backup_step(db.backup, pages);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (busy > kBusyLimit)
        break;
      const auto before = std::chrono::steady_clock::now();
      sqlite3_sleep(1);
      busy += std::chrono::steady_clock::now() - before;
      rc = SQLITE_OK;
      continue;
    }
    const int remaining = sqlite3_backup_remaining(db.backup);
    const int total = sqlite3_backup_pagecount(db.backup);
    if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts > kMaxRestarts)
      break;
    lastRemaining = remaining;
    if (progress && total > 0)
      progress(double(total - remaining) / double(total));
    if (full()) {
      pages = std::max(kPagesPerSync, total / kFullPaceSteps);
      continue;
    }
    if ((unsynced += pages) >= kPagesPerSync && written.IsOpen()) {
      fdatasync(written.Get());
      unsynced = 0;
    }
    // The database stays free most of the time, so that a sale seldom meets a step at all.
    if (rc == SQLITE_OK)
      std::this_thread::sleep_for(kPause);
  } while (rc == SQLITE_OK);

  if (rc != SQLITE_DONE) {
    if (rc == SQLITE_OK)
      return Failed("the database changed during every copy", SQLITE_OK, damaged);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
      return Failed(sqlite3_errstr(rc), rc, damaged);
    return Failed(ErrorText(db.target, rc), rc, damaged);
  }
  rc = sqlite3_backup_finish(db.backup);
  db.backup = nullptr;
  if (rc != SQLITE_OK)
    return Failed(ErrorText(db.target, rc), rc, damaged);
  rc = sqlite3_close(db.target);
  db.target = nullptr;
  if (rc != SQLITE_OK)
    return Failed(sqlite3_errstr(rc), rc, damaged);
  return Result();
}

// A copy cut off half-way (the program was killed during it) is removed too: no backup runs now.
void Backup::Rotate()
{
  const PathParts parts = Split(fDatabasePath);
  {
    const DirectoryEntries directory(fDirectory);
    while (const char* entry = directory.Next()) {
      bool partial = false;
      const std::string name = entry;
      if (IsCopy(name, parts, &partial) && partial)
        unlink((fDirectory + "/" + name).c_str());
    }
  }

  const std::vector<std::string> copies = Copies();
  std::vector<std::time_t> times;
  for (const std::string& name : copies)
    times.push_back(StampTime(name.substr(parts.stem.size() + 1, kStampLength)));
  const std::vector<bool> keep = Thin(times, std::time_t(real_time_clock()));
  for (size_t i = 0; i < copies.size(); ++i)
    if (!keep[i])
      unlink((fDirectory + "/" + copies[i]).c_str());
}
