// DayEnd: the till's day's end, the backup beside the export and the evening report, then the power-off.

#pragma once

#include <functional>

#include "kit/support/String.h"

class Announcements;
class ShopMember;
class TableExport;
class TillBackup;
struct config;

// "Computer ausschalten": backs the database up while the export files and the evening report
// are written, tells the window how far it is (DayEndProgress) and what failed (BACKUP_FAILED,
// EXPORT_FAILED), and powers the computer off when so configured (the program kit::ShutdownProgram
// names, which tests replace). The first day's end that fails stops there; the next goes on to
// the end whatever fails again.
class DayEnd {
public:
  enum class Outcome {
    kStopped,  // a failure was shown: the till runs on, so that the user can mend the cause
    kOver,     // the till ends now
  };

  // Everything given lives longer than this: the paths and settings are the application
  // object's, `openExportFile` the export's test seam (empty: the usual open).
  DayEnd(const config& settings, const BString& databasePath, const BString& exportPath,
         const std::function<int(const char* path)>& openExportFile, TillBackup& backup, TableExport& tableExport,
         ShopMember& shop, Announcements& announcements);
  DayEnd(const DayEnd&) = delete;
  DayEnd& operator=(const DayEnd&) = delete;

  // Runs the day's end in the calling thread (the application thread). When it is over, what
  // the window is told has been sent and the computer powered off if configured; the caller
  // ends the till.
  [[nodiscard]] Outcome Run();

private:
  void ShutDownComputer();

  const config& fSettings;
  const BString& fDatabasePath;
  const BString& fExportPath;
  const std::function<int(const char* path)>& fOpenExportFile;
  TillBackup& fBackup;
  TableExport& fExport;
  ShopMember& fShop;
  Announcements& fAnnouncements;
  bool fFailedLast = false;  // the last day's end stopped at a failure the window was shown
};
