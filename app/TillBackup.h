// TillBackup: the till's copies of its database, after start-up and at the day's end, and the damage check.

#pragma once

#include <functional>
#include <memory>

#include "app/DamageCheck.h"
#include "app/Result.h"
#include "kit/app/Messenger.h"
#include "kit/support/String.h"

class Backup;
class Stock;
struct config;

// The till's backups of its database into the backup directory (the configured one, or the
// default beside the database). After start-up one copy is taken in the background, unless the
// newest copy holds the database already; once it is over the damage check reads the database
// while the till sells, and a sale that finds the database held by the check has it let go. At
// the day's end the copy runs at full pace beside the export. A failure, or damage found, goes
// to the window as BACKUP_FAILED or DATABASE_DAMAGED.
class TillBackup {
public:
  // `stock` lives longer than this; `damageCheck` are the check's options (its quiet time, a
  // test's hook into its reading).
  TillBackup(const config& settings, const BString& programDirectory, const BString& databasePath, Stock& stock,
             DamageCheck::Options damageCheck);
  // Waits for a backup still running, which still tells the window how it went and may begin
  // the damage check; then lets go of the store and stops the check.
  ~TillBackup();
  TillBackup(const TillBackup&) = delete;
  TillBackup& operator=(const TillBackup&) = delete;

  // The backup after start-up, once the data are read and the main window exists; `window`
  // hears how it went.
  void StartAfterLoading(BMessenger window);
  // The day's end's backup, in a thread of its own at full pace, checking what it copies: a
  // damage check still under way is stopped, a backup still running hurries. `done` hears the
  // outcome, `progress` how far it is, 0 to 1, both from the backup's thread.
  void TakeAtDayEnd(std::function<void(const Result& outcome)> done, std::function<void(double done)> progress);
  // Returns once a backup running in the background has finished.
  void Wait();
  // Returns once the damage check after start-up is over, with how it went.
  DamageCheck::Outcome WaitForDamageCheck();

  const BString& Directory() const { return fDirectory; }

private:
  Stock& fStock;
  BString fDatabasePath;
  BString fDirectory;
  std::unique_ptr<DamageCheck> fDamageCheck;  // begins once the start-up backup is over
  std::unique_ptr<Backup> fBackup;
};
