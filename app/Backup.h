// Backup: consistent copies of the till's database while it is open, and the message of a failed copy.

#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Result.h"


// How a copy shares the database with the till. During the day a sale may want the database at
// any moment, so the copy goes a few pages at a time and rests between steps; at the day's end
// nothing else uses it and the copy runs at the disk's pace.
enum class BackupPace { kGiveWay, kFull };
// Whether a copy is taken when the newest copy already holds what the database holds.
enum class BackupNeed { kAlways, kIfChanged };

// Copies of the till's database while the till has it open, each one a consistent state of it
// as of one moment (whole transactions only), made through a connection of its own with
// SQLite's online backup. A copy is named after the database and the local date and time it
// was taken, "ladora_2026-12-21_09-05-00.db" for ladora.db.
//
// A copy counts only once SQLite's quick check finds it sound: one that fails the check is
// removed again, and since the copy is the database page for page, the failure says that the
// database itself is damaged; the reason then says so in German and names the newest good copy
// to restore. A copy is written under a temporary name and renamed when it is whole and checked:
// a backup cut off half-way never looks like one.
//
// The copies are thinned as they age (Thin): every copy of the last seven days stays, then the
// newest of each week for eight weeks, then the newest of each month for two years; the newest
// copy always stays. Before a copy is begun, the free space of the backup directory's disk is
// checked: a copy that would leave less than a twentieth of the disk free (at least
// kMinReserve, at most kMaxReserve) is refused, since a full disk would stop the sales too.
//
// Giving way (BackupPace::kGiveWay), a sale that is stored meanwhile waits for one step at most.
// A change made through another connection (the till's own) makes SQLite start the copy again; a
// till sells far more slowly than a copy takes, so the copy still ends, and one that was started
// again kMaxRestarts times fails.
//
// One backup runs at a time: TakeNow waits for one that TakeInBackground started.
class Backup {
public:
  static constexpr int kPagesPerStep = 32;
  static constexpr int kMaxRestarts = 1000;
  static constexpr int kKeepAllDays = 7;
  static constexpr int kKeepWeeks = 8;
  static constexpr int kKeepMonths = 24;
  static constexpr std::uint64_t kMinReserve = 64ull << 20;
  static constexpr std::uint64_t kMaxReserve = 2ull << 30;

  struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
  };
  // Test seam: the free space of the disk that holds a directory; false when it cannot be told.
  using DiskSpaceQuery = std::function<bool(const std::string& directory, DiskSpace* space)>;
  // Called during a copy with the share of it done so far, 0 to 1.
  using Progress = std::function<void(double done)>;

  Backup(std::string databasePath, std::string directory);
  ~Backup();  // waits for a backup in the background
  Backup(const Backup&) = delete;
  Backup& operator=(const Backup&) = delete;

  // Takes a backup in the calling thread and then thins the copies. Ok, with the new copy's
  // path (empty when none was needed), or failed with the reason.
  ResultOf<std::string> TakeNow(BackupPace pace = BackupPace::kGiveWay, BackupNeed need = BackupNeed::kAlways,
                                const Progress& progress = {});

  // Takes a backup in a thread of its own and calls `done` there with TakeNow's outcome.
  void TakeInBackground(std::function<void(const Result& outcome)> done, BackupPace pace = BackupPace::kGiveWay,
                        BackupNeed need = BackupNeed::kAlways, Progress progress = {});
  // Returns once a backup started in the background has finished.
  void Wait();
  // From now on every copy, the one running included, goes at full pace: the day is over.
  void Hurry() { fHurry = true; }

  void SetDiskSpaceForTesting(DiskSpaceQuery query) { fDiskSpace = std::move(query); }

  const std::string& Directory() const { return fDirectory; }
  // The newest copy in the directory (a path), or empty when there is none.
  std::string NewestCopy() const;

  // The copy's file name for the database `databasePath` at `when` (local time).
  static std::string FileName(const std::string& databasePath, std::time_t when);
  // The default directory: "backup" beside the database file.
  static std::string DefaultDirectory(const std::string& databasePath);
  // Which of the copies taken at `times` (oldest first) stay at `now`: one flag per copy.
  static std::vector<bool> Thin(const std::vector<std::time_t>& times, std::time_t now);

private:
  ResultOf<std::string> Take(BackupPace pace, BackupNeed need, const Progress& progress);
  Result Copy(const std::string& target, BackupPace pace, const Progress& progress);
  Result CopyPages(const std::string& partial, BackupPace pace, const Progress& progress, bool* damaged);
  bool Unchanged(const std::string& newest) const;
  Result RoomFor() const;
  // The copies of this database in the directory, oldest first (names only).
  std::vector<std::string> Copies() const;
  void Rotate();

  std::string fDatabasePath;
  std::string fDirectory;
  DiskSpaceQuery fDiskSpace;
  std::atomic<bool> fHurry{false};
  std::mutex fRunning;  // held while a backup runs
  std::thread fThread;
};
