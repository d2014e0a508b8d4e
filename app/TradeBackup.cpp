// The application object's backups of its database, and the damage check after them.

#include <string>

#include "app/Backup.h"
#include "app/DamageReason.h"
#include "app/MessageCodes.h"
#include "app/Stock.h"
#include "app/TradeApp.h"

// The start-up backup reads the database through a connection of its own in a thread of its
// own, so the first sales need not wait for it. It is skipped when the newest copy (the last
// day's end's, normally) already holds what the database holds. Once it is over, the damage
// check begins, unless the backup's own check of its copy has found the damage already.
void TradeApp::StartBackup()
{
  backupPath = settings.backupPath.IsEmpty() ? BString(Backup::DefaultDirectory(databasePath.Std()).c_str())
                                             : ResolvePath(programDirectory, settings.backupPath);
  backup = std::make_unique<Backup>(databasePath.Std(), backupPath.Std());
  // A sale that finds the database held by the check has it let go at once.
  stock->Connection().SetWhenBusy([check = damageCheck.get()] { return check->GiveWay(); });
  auto damaged = [window = windowMessenger, database = databasePath.Std(),
                  directory = backupPath.Std()](const std::string& fault) {
    BMessage found(DATABASE_DAMAGED);
    found.AddString("error", BString(DamageReason(fault, Backup(database, directory).NewestCopy()).c_str()));
    window.SendMessage(&found);
  };
  auto tell = [window = windowMessenger, directory = backupPath, check = damageCheck.get(),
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
  backup->TakeInBackground(tell, BackupPace::kGiveWay, BackupNeed::kIfChanged);
}

void TradeApp::WaitForBackup()
{
  backup->Wait();
}

DamageCheck::Outcome TradeApp::WaitForDamageCheck()
{
  return damageCheck->Wait();
}
