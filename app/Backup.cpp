#include "app/Backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "kit/kernel/OS.h"

namespace {

// How long the copy waits, all steps together, for sales being stored before it gives up.
constexpr auto kBusyLimit = std::chrono::seconds(30);
// The rest between two steps.
constexpr auto kPause = std::chrono::milliseconds(1);
// Pages written between two fdatasyncs of the copy: 4 MiB of 4 KiB pages.
constexpr int kPagesPerSync = 1024;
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

bool SyncFile(const std::string& path)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Makes a rename survive a power cut: the directory's entry is on the disk too.
void SyncDirectory(const std::string& directory)
{
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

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

}  // namespace

Backup::Backup(std::string databasePath, std::string directory, int keep)
  : fDatabasePath(std::move(databasePath)), fDirectory(std::move(directory)), fKeep(keep)
{
}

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

int Backup::TakeNow(std::string* reason, std::string* made)
{
  std::lock_guard running(fRunning);
  std::string why;
  if (mkdir(fDirectory.c_str(), 0750) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
  } else {
    const std::string target = fDirectory + "/" + FileName(fDatabasePath, std::time_t(real_time_clock()));
    if (Copy(target, &why) == 0) {
      Rotate();
      if (made != nullptr)
        *made = target;
      return 0;
    }
  }
  if (reason != nullptr)
    *reason = why;
  return -1;
}

void Backup::TakeInBackground(std::function<void(int status, const std::string& reason)> done)
{
  Wait();
  fThread = std::thread([this, done = std::move(done)] {
    std::string reason;
    const int status = TakeNow(&reason);
    if (done)
      done(status, reason);
  });
}

void Backup::Wait()
{
  if (fThread.joinable())
    fThread.join();
}

int Backup::Copy(const std::string& target, std::string* reason)
{
  const std::string partial = target + kPartialSuffix;
  unlink(partial.c_str());
  {
    Connections db;
    int rc = sqlite3_open_v2(fDatabasePath.c_str(), &db.source, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
      *reason = ErrorText(db.source, rc);
      return -1;
    }
    rc = sqlite3_open_v2(partial.c_str(), &db.target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      *reason = ErrorText(db.target, rc);
      unlink(partial.c_str());
      return -1;
    }
    // The copy needs no journal of its own: until it is whole and renamed it is no backup.
    sqlite3_exec(db.target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // What the copy has written goes to the disk every few megabytes, not all at the end: a
    // sale's own fsync would otherwise have to wait for the copy's data on many file systems.
    const int written = open(partial.c_str(), O_RDONLY | O_CLOEXEC);
    int unsynced = 0;
    db.backup = sqlite3_backup_init(db.target, "main", db.source, "main");
    if (db.backup == nullptr) {
      *reason = sqlite3_errmsg(db.target);
      unlink(partial.c_str());
      return -1;
    }

    // A step that finds the database locked while a sale is being stored tries again a
    // millisecond later. SQLite's own busy handler would wait longer and longer between tries
    // and so hardly ever find the gap between two sales.
    const int pages = kPagesPerStep;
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
      if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts > kMaxRestarts)
        break;
      lastRemaining = remaining;
      if ((unsynced += pages) >= kPagesPerSync && written >= 0) {
        fdatasync(written);
        unsynced = 0;
      }
      // The database stays free most of the time, so that a sale seldom meets a step at all.
      if (rc == SQLITE_OK)
        std::this_thread::sleep_for(kPause);
    } while (rc == SQLITE_OK);
    if (written >= 0)
      close(written);

    if (rc != SQLITE_DONE) {
      if (rc == SQLITE_OK)
        *reason = "the database changed during every copy";
      else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        *reason = sqlite3_errstr(rc);
      else
        *reason = ErrorText(db.target, rc);
      unlink(partial.c_str());
      return -1;
    }
    rc = sqlite3_backup_finish(db.backup);
    db.backup = nullptr;
    if (rc != SQLITE_OK) {
      *reason = ErrorText(db.target, rc);
      unlink(partial.c_str());
      return -1;
    }
    rc = sqlite3_close(db.target);
    db.target = nullptr;
    if (rc != SQLITE_OK) {
      *reason = sqlite3_errstr(rc);
      unlink(partial.c_str());
      return -1;
    }
  }
  if (!SyncFile(partial)) {
    *reason = std::strerror(errno);
    unlink(partial.c_str());
    return -1;
  }
  if (rename(partial.c_str(), target.c_str()) != 0) {
    *reason = std::strerror(errno);
    unlink(partial.c_str());
    return -1;
  }
  SyncDirectory(fDirectory);
  return 0;
}

// The copies' names sort as their times do, so the newest are the last ones by name. A copy
// cut off half-way (the program was killed during it) is removed too: no backup runs now.
void Backup::Rotate()
{
  const PathParts parts = Split(fDatabasePath);
  std::vector<std::string> copies;
  DIR* directory = opendir(fDirectory.c_str());
  if (directory == nullptr)
    return;
  while (const dirent* entry = readdir(directory)) {
    bool partial = false;
    const std::string name = entry->d_name;
    if (!IsCopy(name, parts, &partial))
      continue;
    if (partial)
      unlink((fDirectory + "/" + name).c_str());
    else
      copies.push_back(name);
  }
  closedir(directory);

  std::sort(copies.begin(), copies.end());
  const size_t keep = fKeep > 0 ? size_t(fKeep) : 0;
  for (size_t i = 0; i + keep < copies.size(); ++i)
    unlink((fDirectory + "/" + copies[i]).c_str());
}
