// The application object's backups of its database.

#include <string>

#include "app/Backup.h"
#include "app/TradeApp.h"

namespace {

BMessage BackupFailed(const BString& directory, const std::string& reason)
{
  BMessage failed(BACKUP_FAILED);
  failed.AddString("directory", directory);
  failed.AddString("error", BString(reason.c_str()));
  return failed;
}

}  // namespace

// The start-up backup reads the database through a connection of its own in a thread of its
// own, so the first sales need not wait for it.
void TradeApp::StartBackup()
{
  backupPath = settings.backupPath.IsEmpty() ? BString(Backup::DefaultDirectory(databasePath.Std()).c_str())
                                             : ResolvePath(programDirectory, settings.backupPath);
  backup = std::make_unique<Backup>(databasePath.Std(), backupPath.Std());
  auto tell = [window = windowMessenger, directory = backupPath](int status, const std::string& reason) {
    if (status != 0) {
      BMessage failed = BackupFailed(directory, reason);
      window.SendMessage(&failed);
    }
  };
  backup->TakeInBackground(tell);
}

bool TradeApp::BackUpBeforeQuit()
{
  std::string reason;
  if (backup->TakeNow(&reason) == 0)
    return true;
  announcements.push_back(BackupFailed(backupPath, reason));
  return false;
}
