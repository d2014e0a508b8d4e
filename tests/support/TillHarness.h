// TillDirectory and RunningTill: a till's program directory and its application object running.

#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Records.h"
#include "app/TradeApp.h"
#include "kit/app/Message.h"
#include "tests/support/FakeWindowSide.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"

// A program directory of one till: ConfigApp/Ladora.cfg, whose attributes hold the settings, and
// the database ladora.db beside it. shutdownOnExit starts as "0" so that quitting never reaches
// the shutdown program unless a test asks for it.
class TillDirectory {
public:
  TillDirectory();

  const std::string& Path() const { return fDir.Path(); }
  std::string File(const std::string& relative) const { return fDir.File(relative); }
  std::string DatabaseFile() const { return fDir.File("ladora.db"); }
  std::string ConfigFile() const { return fDir.File("ConfigApp/Ladora.cfg"); }
  void SetSetting(const std::string& name, const std::string& value) const;
  const TempDir& Dir() const { return fDir; }

private:
  TempDir fDir;
};

// A TradeApp on a fake window side, its message loop in a thread of its own, under a watchdog.
// Start-up runs in the constructor (in the calling thread) and may throw SQLiteError.
class RunningTill {
public:
  explicit RunningTill(const std::string& programDirectory,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));
  // With start-up options of the test's own (they name the program directory).
  explicit RunningTill(StartupOptions options, std::chrono::milliseconds limit = std::chrono::seconds(60));
  ~RunningTill();
  RunningTill(const RunningTill&) = delete;
  RunningTill& operator=(const RunningTill&) = delete;

  TradeApp& App() { return *fApp; }
  FakeWindowState& Window() { return *fState; }
  MessageLog& Sent() { return *fState->log; }

  // Posted, as the window posts its requests.
  void Post(const BMessage& message);
  // Synchronous, as the editor sends its products; returns when the handler has returned.
  void SendAndWait(const BMessage& message);
  // Synchronous too; returns the handler's reply (B_NO_REPLY when it sent none).
  BMessage Request(const BMessage& message);
  // Returns once every message posted before has been handled.
  void Sync();
  // Waits until the message loop has ended by itself (after QUIT); false on time-out.
  bool WaitForEnd(std::chrono::milliseconds timeout);
  bool Ended() const { return fEnded.load(); }

  // Everything the application object has sent to the window so far, once all of it is logged.
  std::vector<BMessage> SentMessages();
  // The same without the day's-end progress, which comes only when a step takes long (a loaded
  // machine), so that tests can count what every quit sends.
  std::vector<BMessage> SentMessagesButProgress();

private:
  Watchdog fWatchdog;
  std::shared_ptr<FakeWindowState> fState;
  std::unique_ptr<TradeApp> fApp;
  std::atomic<bool> fEnded{false};
  std::thread fLoop;
};

// The requests the window side posts to the application object. A record is named by its
// pointer and its serial; the forms without a serial read it from the record, so they are for
// a record that is alive when the message is made. A record that may be gone by then (a save
// posted before) or a pointer that is no record is named with the serial taken beforehand.
BMessage SellMessage(const std::string& barcode, int64 tradeTime);
BMessage UpdateTradeMessage(const trade_info* line, uint64 serial, int8 number);
BMessage UpdateTradeMessage(const trade_info* line, int8 number);
BMessage RemoveTradeMessage(const trade_info* line, uint64 serial);
BMessage RemoveTradeMessage(const trade_info* line);
BMessage SaveTradeMessage(const basket_f* basket, uint64 serial);
BMessage SaveTradeMessage(const basket_f* basket);
BMessage ProductMessage(uint32 what, const product_f& product);

// A product record built in one expression.
product_f MakeProduct(const std::string& name, const std::string& barcode, double prize, int32 supplies,
                      bool valid = true, const std::string& comment = "");
// A sale line as the store keeps it, built in one expression. Prices are rounded to the cent.
trade_f MakeTrade(int32 productId, double prize, int64 date, uint32 number);

// How many export files (*.cvs) the till has written into a directory.
int CountExportFiles(const std::string& directory);
