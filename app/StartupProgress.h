// StartupProgress: telling the screen how far start-up's reading of the data is, when it takes long.

#pragma once

#include <functional>

#include "kit/support/SupportDefs.h"

class BMessage;
class SQLiteConnection;

// The line the screen shows while start-up reads the data for longer than a moment; the message
// is the day's end's (DAY_END_PROGRESS in app/MessageCodes.h: "text", "percent"; or "done"), and
// so is the band showing it.
inline constexpr const char* kLoadProgressText = "Daten werden geladen …";

// Follows the rows start-up reads through the store's connection against the rows it will read
// (every product, and the recent sale lines asked for, counted by their ids first), so that a long
// load shows how far it is and nobody takes the till for hung. A load that is over within kQuiet
// shows nothing; after that the screen hears the line each time the percentage changes, and once
// the till is ready, that it is over. The percentage stays below 100 until then: what is read
// beside the counted rows (the other lines of the oldest baskets) is not known beforehand.
//
// All in the application thread, during the application object's constructor.
class StartupProgress {
public:
  static constexpr bigtime_t kQuiet = 500000;
  using Show = std::function<void(const BMessage& progress)>;

  // `recentTrades`: how many of the newest sale lines start-up reads, 0 for all. `clock` gives
  // microseconds (system_time unless a test gives its own).
  StartupProgress(SQLiteConnection& connection, int32 recentTrades, Show show, std::function<bigtime_t()> clock = {});
  ~StartupProgress();  // Done
  StartupProgress(const StartupProgress&) = delete;
  StartupProgress& operator=(const StartupProgress&) = delete;

  // How far the reading is now; the connection calls it every few rows as well.
  void Step();
  // The till is ready: the line goes, if it was shown.
  void Done();

private:
  SQLiteConnection& fConnection;
  Show fShow;
  std::function<bigtime_t()> fClock;
  bigtime_t fStart;
  long long fRowsBefore;
  long long fExpected = 1;
  int fShownPercent = -1;
  bool fOver = false;
};
