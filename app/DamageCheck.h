// DamageCheck: SQLite's quick check of the till's database in the background, giving way to sales.

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>


struct sqlite3;

// The window hears of damage the check after start-up found in DATABASE_DAMAGED
// (app/MessageCodes.h), the reason made by DamageReason; its alert puts this before the reason.
inline constexpr const char* kDamageFoundText = "Die Prüfung der Datenbank nach dem Start meldet: ";

// How the damage check shares the database (DamageCheck).
struct DamageCheckOptions {
  // How long no sale must have wanted the database before a check that gave way begins again.
  std::chrono::milliseconds quiet{1000};
  // Test seam: called in the check's thread now and then while a check reads (and holds its
  // shared lock on the database), with the check's number from 1.
  std::function<void(int attempt)> duringCheck;
};

// SQLite's quick check of the database, once, in a thread of its own at the lowest CPU and disk
// priority, through a read-only connection of its own (with SQLite's small page cache), so that damage (a garbage page in old
// sales or in an index) is found the day it happens, not at the day's end.
//
// A sale never waits for it: while the check reads, the database is held in a shared lock that a
// commit must wait for, so the till's connection calls GiveWay when it finds the database locked;
// the check is interrupted, the commit goes on the moment the check's statement has let go, and
// the check begins again once no sale has wanted the database for `quiet`. A check that was
// asked to give way counts for nothing, whatever it said.
//
// A sound check is recorded in a small file beside the database ("<database>-checked": device,
// inode, size, modification time and SQLite's change counter as they were during the check); a
// check of a database that has not changed since is skipped. What it does not do: it does not
// find damage that leaves the file's size, time and counter as they were (a failing disk), until
// the database changes again.
class DamageCheck {
public:
  enum class Outcome {
    kRunning,    // started, not over yet
    kUnchanged,  // skipped: the database is as it was at the last sound check
    kSound,
    kDamaged,     // the fault went to `found`
    kNotChecked,  // not started, stopped, or the database could not be read for the check
  };
  using Options = DamageCheckOptions;
  // Called in the check's thread with the check's words for the first fault found.
  using Found = std::function<void(const std::string& fault)>;

  explicit DamageCheck(std::string databasePath, Options options = {});
  ~DamageCheck();  // Stop
  DamageCheck(const DamageCheck&) = delete;
  DamageCheck& operator=(const DamageCheck&) = delete;

  // Begins the check in its thread. Only the first call after construction does anything, and
  // none after Stop. From any thread.
  void Start(Found found);
  // A sale wants the database: a check that reads lets go of it. Returns once it has (true), or
  // at once when none reads (false); from any thread.
  bool GiveWay();
  // Stops a check under way and waits for its thread.
  void Stop();
  // Waits until the check is over (returns at once when it was never started).
  Outcome Wait();
  // How many times the check began reading the database.
  int Attempts() const { return fAttempts.load(); }

  // The file a sound check is recorded in.
  static std::string RecordPath(const std::string& databasePath);

private:
  void Run(const Found& found);
  Outcome CheckUntilDone(sqlite3* db, const Found& found);
  // Waits until no sale has wanted the database for `quiet`; false when stopped meanwhile.
  bool WaitForQuiet();
  void Finish(Outcome outcome);

  std::string fDatabasePath;
  Options fOptions;
  std::mutex fLock;
  std::condition_variable fChanged;
  sqlite3* fDb = nullptr;  // the check's connection while it is open, under fLock
  bool fReading = false;   // a check's statement runs, under fLock
  bool fStarted = false;
  bool fStopped = false;
  Outcome fOutcome = Outcome::kNotChecked;
  std::chrono::steady_clock::time_point fLastWanted;
  std::atomic<unsigned> fGiveWays{0};
  std::atomic<int> fAttempts{0};
  std::thread fThread;
};
