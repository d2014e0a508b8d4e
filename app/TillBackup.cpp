// The till's copies of its database, after start-up and at the day's end, and the damage check.

#include "app/TillBackup.h"

#include <string>
#include <utility>

#include "app/Backup.h"
#include "app/Config.h"
#include "app/DamageReason.h"
#include "app/MessageCodes.h"
#include "app/Stock.h"
#include "kit/app/Message.h"

TillBackup::TillBackup(const config& settings, const BString& programDirectory, const BString& databasePath,
                       Stock& stock, DamageCheck::Options damageCheck)
  : fStock(stock), fDatabasePath(databasePath),
    fDamageCheck(std::make_unique<DamageCheck>(databasePath.Std(), std::move(damageCheck)))
{
  fDirectory = settings.backupPath.IsEmpty() ? BString(Backup::DefaultDirectory(fDatabasePath.Std()).c_str())
                                             : ResolvePath(programDirectory, settings.backupPath);
  fBackup = std::make_unique<Backup>(fDatabasePath.Std(), fDirectory.Std());
}

TillBackup::~TillBackup()
{
  fBackup.reset();
  fStock.Connection().SetWhenBusy({});
  fDamageCheck.reset();
}

// The start-up backup reads the database through a connection of its own in a thread of its
// own, so the first sales need not wait for it. It is skipped when the newest copy (the last
// day's end's, normally) already holds what the database holds. Once it is over, the damage
// check begins, unless the backup's own check of its copy has found the damage already.
void TillBackup::StartAfterLoading(BMessenger window)
{
  // A sale that finds the database held by the check has it let go at once.
  fStock.Connection().SetWhenBusy([check = fDamageCheck.get()] { return check->GiveWay(); });
  auto damaged = [window, database = fDatabasePath.Std(),
                  directory = fDirectory.Std()](const std::string& fault) {
    BMessage found(DATABASE_DAMAGED);
    found.AddString("error", BString(DamageReason(fault, Backup(database, directory).NewestCopy()).c_str()));
    window.SendMessage(&found);
  };
  auto tell = [window, directory = fDirectory, check = fDamageCheck.get(),
               damaged](const Result& outcome) {
    if (!outcome) {
      BMessage failed(BACKUP_FAILED);
      failed.AddString("directory", directory);
      failed.AddString("error", BString(outcome.Reason()));
      window.SendMessage(&failed);
    }
    if (outcome || !IsDamageReason(outcome.Reason()))
      check->Start(damaged);
  };
  fBackup->TakeInBackground(tell, BackupPace::kGiveWay, BackupNeed::kIfChanged);
}

void TillBackup::TakeAtDayEnd(std::function<void(const Result& outcome)> done,
                              std::function<void(double done)> progress)
{
  // The day's end backup checks what it copies; a damage check still under way only slows it.
  fDamageCheck->Stop();
  fBackup->Hurry();
  fBackup->TakeInBackground(std::move(done), BackupPace::kFull, BackupNeed::kIfChanged, std::move(progress));
}

void TillBackup::Wait()
{
  fBackup->Wait();
}

DamageCheck::Outcome TillBackup::WaitForDamageCheck()
{
  return fDamageCheck->Wait();
}
