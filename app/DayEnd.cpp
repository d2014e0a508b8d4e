// The day's end: "Computer ausschalten" backs the database up, writes the export files and the
// evening report, and powers the computer off if so configured, before the till ends.

#include "app/DayEnd.h"

#include <optional>
#include <string>

#include "app/Announcements.h"
#include "app/Config.h"
#include "app/DayEndProgress.h"
#include "app/MessageCodes.h"
#include "app/Result.h"
#include "app/ShopMember.h"
#include "app/TableExport.h"
#include "app/TillBackup.h"
#include "app/report/EveningReport.h"
#include "app/shop/ExportSource.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/Shutdown.h"
#include "kit/kernel/image.h"
#include "kit/support/Debug.h"

extern char** environ;

DayEnd::DayEnd(const config& settings, const BString& databasePath, const BString& exportPath,
               const std::function<int(const char* path)>& openExportFile, TillBackup& backup,
               TableExport& tableExport, ShopMember& shop, Announcements& announcements)
  : fSettings(settings), fDatabasePath(databasePath), fExportPath(exportPath), fOpenExportFile(openExportFile),
    fBackup(backup), fExport(tableExport), fShop(shop), fAnnouncements(announcements)
{}

// The backup runs at full pace in a thread of its own while this thread writes the export: the
// two read the database side by side, and nothing else wants it now.
//
// What fails is shown, and the first time it stops the quit there, so that the user can mend
// the cause (plug the stick in, free space) and choose "Computer ausschalten" again. That second
// choice goes on to the end whatever fails again: a backup directory that stays unwritable, or a
// damaged database that can no longer be read whole, must not keep the day from ending. What
// could be done is done either way: a failed backup does not keep the export from being written.
DayEnd::Outcome DayEnd::Run()
{
  const bool goOn = fFailedLast;
  fFailedLast = false;

  Result backedUp;
  Result exported;
  {
    DayEndProgress progress(fAnnouncements.Window());
    fBackup.TakeAtDayEnd(
      [&](const Result& outcome) {
        backedUp = outcome;
        progress.Report(DayEndProgress::Step::kBackup, 1.0);
      },
      [&](double done) { progress.Report(DayEndProgress::Step::kBackup, done); });
    exported = fExport.Write([&](double done) { progress.Report(DayEndProgress::Step::kExport, done); });
    if (exported) {
      // With a shop server, the page covers the whole shop as the export did; when the server
      // cannot be read now, the till's own sales, and the page says so.
      const std::optional<ExportSource> wholeShop = fShop.WholeShopIfComplete();
      EveningScope scope;
      if (wholeShop)
        scope.file = wholeShop->File();
      else if (!fSettings.shopServer.IsEmpty())
        scope.note = kOnlyThisTillNote;
      exported = WriteEveningReport(fDatabasePath, fExportPath, fSettings, fOpenExportFile, scope);
    }
    fBackup.Wait();
  }

  if (!backedUp) {
    BMessage& failed = fAnnouncements.Announce(BACKUP_FAILED);
    failed.AddString("directory", fBackup.Directory());
    failed.AddString("error", BString(backedUp.Reason()));
  }
  if (!exported) {
    BMessage& failed = fAnnouncements.Announce(EXPORT_FAILED);
    failed.AddString("directory", fExportPath);
    failed.AddString("error", BString(exported.Reason()));
  }
  if ((!backedUp || !exported) && !goOn) {
    fFailedLast = true;
    return Outcome::kStopped;
  }
  fAnnouncements.Send();
  if (fSettings.shutdownOnExit)
    ShutDownComputer();
  return Outcome::kOver;
}

void DayEnd::ShutDownComputer()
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
