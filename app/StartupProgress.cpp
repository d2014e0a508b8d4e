// Telling the screen how far start-up's reading of the data is, when it takes long.

#include "app/StartupProgress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/MessageCodes.h"
#include "app/SQLConnection.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"

StartupProgress::StartupProgress(SQLiteConnection& connection, int32 recentTrades, Show show,
                                 std::function<bigtime_t()> clock)
  : fConnection(connection), fShow(std::move(show)),
    fClock(clock ? std::move(clock) : std::function<bigtime_t()>(system_time)), fStart(fClock()),
    fRowsBefore(connection.RowsHanded())
{
  // Both by the tables' keys: two look-ups, whatever the size.
  long long products = 0;
  long long trades = 0;
  // A count that cannot be read leaves the line rough, not the start: the reading that matters
  // comes next and says for itself when it fails.
  static_cast<void>(connection.ExecRows("SELECT (SELECT max(id) FROM products), (SELECT max(id) FROM trades)",
                                        [&](const SQLiteRow& row) {
                                          products = row.Int(0);
                                          trades = row.Int(1);
                                        }));
  if (recentTrades > 0)
    trades = std::min<long long>(trades, recentTrades);
  fExpected = std::max<long long>(products + trades, 1);
  fRowsBefore = connection.RowsHanded();
  connection.SetRowTick([this](long long) { Step(); });
}

StartupProgress::~StartupProgress()
{
  Done();
}

void StartupProgress::Step()
{
  if (fOver || fClock() - fStart < kQuiet)
    return;
  const double share = double(fConnection.RowsHanded() - fRowsBefore) / double(fExpected);
  const int percent = std::min(99, int(std::floor(std::max(share, 0.0) * 100.0)));
  if (percent == fShownPercent)
    return;
  fShownPercent = percent;
  BMessage progress(DAY_END_PROGRESS);
  progress.AddString("text", kLoadProgressText);
  progress.AddInt32("percent", percent);
  fShow(progress);
}

void StartupProgress::Done()
{
  if (fOver)
    return;
  fOver = true;
  fConnection.SetRowTick({});
  if (fShownPercent < 0)
    return;
  BMessage over(DAY_END_PROGRESS);
  over.AddBool("done", true);
  fShow(over);
}
