// DayEndProgress: telling the window how far the day's end backup and export are.

#pragma once

// What the screen shows while the day's end runs: a German line and how far it is.

#include <functional>
#include <mutex>

#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

// The window hears how far the day's end is in DAY_END_PROGRESS (app/MessageCodes.h), with these
// lines.
inline constexpr const char* kBackupProgressText = "Sicherung …";
inline constexpr const char* kExportProgressText = "Tabellen werden geschrieben …";

// Tells the window how far the backup and the export of the day's end are, so that nobody
// switches the computer off in the middle. A day's end that is over within kQuiet shows nothing;
// after that the window hears the backup's line until the backup is done, then the export's,
// each time the percentage changes. Report may be called from the backup's thread and the
// application thread at once.
class DayEndProgress {
public:
  enum class Step { kBackup, kExport };
  static constexpr bigtime_t kQuiet = 500000;

  // `clock` gives microseconds (system_time unless a test gives its own).
  DayEndProgress(BMessenger window, std::function<bigtime_t()> clock = {});
  ~DayEndProgress();  // Done
  DayEndProgress(const DayEndProgress&) = delete;
  DayEndProgress& operator=(const DayEndProgress&) = delete;

  void Report(Step step, double done);
  // The day's end is over: the window takes the line away, if it was shown.
  void Done();

private:
  std::mutex fLock;
  BMessenger fWindow;
  std::function<bigtime_t()> fClock;
  bigtime_t fStart;
  double fDone[2] = {0, 0};
  bool fBackupOver = false;
  int fShownStep = -1;
  int fShownPercent = -1;
  bool fOver = false;
};
