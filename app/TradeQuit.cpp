// The day's end: "Computer ausschalten" backs the database up, writes the export files and the
// evening report, powers the computer off if so configured and ends the till.

#include <string>

#include "app/Backup.h"
#include "app/DayEndProgress.h"
#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "app/report/EveningReport.h"
#include "app/shop/ExportSource.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/Shutdown.h"
#include "kit/kernel/image.h"
#include "kit/support/Debug.h"

extern char** environ;

// The backup runs at full pace in a thread of its own while this thread writes the export: the
// two read the database side by side, and nothing else wants it now.
//
// What fails is shown, and the first time it stops the quit there, so that the user can mend
// the cause (plug the stick in, free space) and choose "Computer ausschalten" again. That second
// choice goes on to the end whatever fails again: a backup directory that stays unwritable, or a
// damaged database that can no longer be read whole, must not keep the day from ending. What
// could be done is done either way: a failed backup does not keep the export from being written.
void TradeApp::HandleQuit()
{
  const bool goOn = dayEndFailed;
  dayEndFailed = false;

  Result backedUp;
  Result exported;
  {
    DayEndProgress progress(windowMessenger);
    // The day's end backup checks what it copies; a damage check still under way only slows it.
    damageCheck->Stop();
    backup->Hurry();
    backup->TakeInBackground(
      [&](const Result& outcome) {
        backedUp = outcome;
        progress.Report(DayEndProgress::Step::kBackup, 1.0);
      },
      BackupPace::kFull, BackupNeed::kIfChanged,
      [&](double done) { progress.Report(DayEndProgress::Step::kBackup, done); });
    exported = ExportTable([&](double done) { progress.Report(DayEndProgress::Step::kExport, done); });
    if (exported) {
      // With a shop server, the page covers the whole shop as the export did; when the server
      // cannot be read now, the till's own sales, and the page says so.
      const std::optional<ExportSource> wholeShop = shop->WholeShopIfComplete();
      EveningScope scope;
      if (wholeShop)
        scope.file = wholeShop->File();
      else if (!settings.shopServer.IsEmpty())
        scope.note = kOnlyThisTillNote;
      exported = WriteEveningReport(databasePath, exportPath, settings, openExportFile, scope);
    }
    backup->Wait();
  }

  if (!backedUp) {
    BMessage& failed = announcements.Announce(BACKUP_FAILED);
    failed.AddString("directory", backupPath);
    failed.AddString("error", BString(backedUp.Reason()));
  }
  if (!exported) {
    BMessage& failed = announcements.Announce(EXPORT_FAILED);
    failed.AddString("directory", exportPath);
    failed.AddString("error", BString(exported.Reason()));
  }
  if ((!backedUp || !exported) && !goOn) {
    dayEndFailed = true;
    return;
  }
  announcements.Send();
  if (settings.shutdownOnExit)
    ShutDownComputer();
  PostMessage(B_QUIT_REQUESTED);
}

void TradeApp::ShutDownComputer()
{
  const std::string program = kit::ShutdownProgram();
  const char* arguments[] = {program.c_str(), nullptr};
  thread_id process = load_image(1, arguments, const_cast<const char**>(environ));
  if (process >= 0) {
    status_t exitValue = 0;
    wait_for_thread(process, &exitValue);
  }
  _debugPrintf("shutdown\n");
}
