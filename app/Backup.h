#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "kit/app/AppDefs.h"

// The window hears that a backup failed: "directory" (string) where it was to go, "error"
// (string) why. The window shows it as an alert.
inline constexpr uint32 BACKUP_FAILED = FourCC("&bkf");
// The alert's text: the directory, then the reason.
inline constexpr const char* kBackupFailedFormat = "Die Datenbank konnte nicht nach %s gesichert werden: %s";

// Copies of the till's database while the till has it open, each one a consistent state of it
// as of one moment (whole transactions only), made through a connection of its own with
// SQLite's online backup. A copy is named after the database and the local date and time it
// was taken, "ladora_2026-12-21_09-05-00.db" for ladora.db, and only the newest `keep` copies
// of that name stay in the directory.
//
// The copy is made a few pages at a time, and between two steps the database is free: a sale
// that is stored meanwhile waits for one step at most. A change made through another connection
// (the till's own) makes SQLite start the copy again; a till sells far more slowly than a copy
// takes, so the copy still ends, and one that was started again kMaxRestarts times fails. It is
// never copied in one long step instead, which would hold up a sale for the whole copy. A copy
// is written under a temporary name and renamed when it is whole: a backup cut off half-way
// never looks like one.
//
// One backup runs at a time: TakeNow waits for one that TakeInBackground started.
class Backup {
public:
  static constexpr int kKeep = 60;
  static constexpr int kPagesPerStep = 32;
  static constexpr int kMaxRestarts = 1000;

  Backup(std::string databasePath, std::string directory, int keep = kKeep);
  ~Backup();  // waits for a backup in the background
  Backup(const Backup&) = delete;
  Backup& operator=(const Backup&) = delete;

  // Takes a backup in the calling thread and then drops the oldest copies beyond `keep`.
  // 0 on success, with the new copy's path in `made`; -1 with the reason otherwise.
  int TakeNow(std::string* reason = nullptr, std::string* made = nullptr);

  // Takes a backup in a thread of its own and calls `done` there with TakeNow's outcome.
  void TakeInBackground(std::function<void(int status, const std::string& reason)> done);
  // Returns once a backup started in the background has finished.
  void Wait();

  const std::string& Directory() const { return fDirectory; }

  // The copy's file name for the database `databasePath` at `when` (local time).
  static std::string FileName(const std::string& databasePath, std::time_t when);
  // The default directory: "backup" beside the database file.
  static std::string DefaultDirectory(const std::string& databasePath);

private:
  int Copy(const std::string& target, std::string* reason);
  void Rotate();

  std::string fDatabasePath;
  std::string fDirectory;
  int fKeep;
  std::mutex fRunning;  // held while a backup runs
  std::thread fThread;
};
