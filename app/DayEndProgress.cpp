// What the screen shows while the day's end runs: a German line and how far it is.

#include "app/DayEndProgress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"

// Keeps the latest share done of two steps that may run at once, and sends the window one line for
// them. Reports and the end share one lock, so no progress message follows the closing one.
DayEndProgress::DayEndProgress(BMessenger window, std::function<bigtime_t()> clock)
  : fWindow(std::move(window)), fClock(clock ? std::move(clock) : std::function<bigtime_t()>(system_time)),
    fStart(fClock())
{}

DayEndProgress::~DayEndProgress()
{
  Done();
}

void DayEndProgress::Report(Step step, double done)
{
  std::lock_guard hold(fLock);
  if (fOver)
    return;
  fDone[int(step)] = std::clamp(done, 0.0, 1.0);
  // DayEnd reports 1.0 for a failed backup too, so the line still moves on to the export.
  if (step == Step::kBackup && done >= 1.0)
    fBackupOver = true;
  if (fClock() - fStart < kQuiet)
    return;
  const Step shown = fBackupOver ? Step::kExport : Step::kBackup;
  // Rounded down: 0.999 shows 99, and 100 appears only at 1.0.
  const int percent = int(std::floor(fDone[int(shown)] * 100.0));
  if (int(shown) == fShownStep && percent == fShownPercent)
    return;
  fShownStep = int(shown);
  fShownPercent = percent;
  BMessage message(DAY_END_PROGRESS);
  message.AddString("text", shown == Step::kBackup ? kBackupProgressText : kExportProgressText);
  message.AddInt32("percent", percent);
  fWindow.SendMessage(&message);
}

void DayEndProgress::Done()
{
  std::lock_guard hold(fLock);
  if (fOver)
    return;
  fOver = true;
  // Still -1 when no line was ever sent, so there is none to take away.
  if (fShownStep < 0)
    return;
  BMessage message(DAY_END_PROGRESS);
  message.AddBool("done", true);
  fWindow.SendMessage(&message);
}
