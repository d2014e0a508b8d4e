// The application object's backups of its database.

#include <string>

#include "app/Backup.h"
#include "app/MessageCodes.h"
#include "app/TradeApp.h"

// The start-up backup reads the database through a connection of its own in a thread of its
// own, so the first sales need not wait for it. It is skipped when the newest copy (the last
// day's end's, normally) already holds what the database holds.
void TradeApp::StartBackup()
{
  backupPath = settings.backupPath.IsEmpty() ? BString(Backup::DefaultDirectory(databasePath.Std()).c_str())
                                             : ResolvePath(programDirectory, settings.backupPath);
  backup = std::make_unique<Backup>(databasePath.Std(), backupPath.Std());
  auto tell = [window = windowMessenger, directory = backupPath](int status, const std::string& reason) {
    if (status != 0) {
      BMessage failed(BACKUP_FAILED);
      failed.AddString("directory", directory);
      failed.AddString("error", BString(reason.c_str()));
      window.SendMessage(&failed);
    }
  };
  backup->TakeInBackground(tell, BackupPace::kGiveWay, BackupNeed::kIfChanged);
}

void TradeApp::WaitForBackup()
{
  backup->Wait();
}
