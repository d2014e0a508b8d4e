// Tests of the backup: consistent copies while sales are stored, rotation, refusals and failures.

#include "app/Backup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Stock.h"
#include "kit/app/AppDefs.h"
#include "kit/kernel/Shutdown.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 21 December 2026, 08:05:09 UTC: 09:05:09 in the test clock's central European zone.
constexpr uint32 kWinterMorning = 1797840309;
constexpr int kLinesPerBasket = 5;

// The names in a directory, sorted because the iteration order is unspecified.
std::vector<std::string> FilesIn(const std::string& directory)
{
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a directory that does not exist gives an empty list instead of an
  // exception; tests poll for backups before the directory is made.
  for (const auto& entry : fs::directory_iterator(directory, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A connection of the test's own to a database file.
class Db {
public:
  explicit Db(const std::string& path)
  {
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. EXPECT is
    // used because gtest's ASSERT macros cannot be used in a constructor.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &fDb, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
    // Waits up to 10 seconds for another connection's lock; otherwise a statement meeting one
    // would fail at once as busy.
    sqlite3_busy_timeout(fDb, 10000);
  }
  ~Db() { sqlite3_close(fDb); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  bool Exec(const std::string& sql) { return sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql)
  {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    // The error is returned as a value, so the caller's comparison fails and prints it.
    if (sqlite3_prepare_v2(fDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      return {"prepare failed: " + std::string(sqlite3_errmsg(fDb))};
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      // SQL NULL comes back as a null pointer and is kept as an empty string.
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    return values;
  }
  // No row at all gives "", just like a NULL or empty value.
  std::string One(const std::string& sql)
  {
    auto values = Column(sql);
    return values.empty() ? "" : values.front();
  }

private:
  sqlite3* fDb = nullptr;
};

// A basket of kLinesPerBasket lines stored in one transaction, as a basket save is, with the
// stock counts lowered in the same transaction.
bool StoreBasket(Db& db, int32 tradeTime)
{
  std::string sql = "BEGIN;";
  // Uses product ids 1 to 5, those of the products the fixture adds. Each line lowers its
  // product's stock by one, so a basket adds five lines and takes five pieces from stock.
  for (int line = 0; line < kLinesPerBasket; ++line) {
    sql += "INSERT INTO trades (productid, prize, date, number) VALUES (" + std::to_string(line + 1) + ", 1.50, " +
           std::to_string(tradeTime) + ", 1);";
    sql += "UPDATE products SET supplies = supplies - 1 WHERE id = " + std::to_string(line + 1) + ";";
  }
  sql += "COMMIT;";
  return db.Exec(sql);
}

// Copies taken a second apart on the test clock while sales are being stored beside them (stored
// counts those stored so far), until three copies were taken while a sale was stored or 300 were
// taken. Each copy must be a sound database, and checkCopy checks what it holds. *overlapping:
// how many copies were taken while a sale was stored.
void CopyWhileStoring(Backup& backup, TestClock& clock, const std::atomic<int32>& stored,
                      const std::function<void(Db& copy, const std::string& made)>& checkCopy, int* overlapping)
{
  *overlapping = 0;
  for (int attempt = 0; attempt < 300 && *overlapping < 3; ++attempt) {
    // File names have a resolution of one second, so each copy needs its own second to get its own
    // file.
    clock.Advance(1);
    const int32 before = stored.load();
    std::string reason;
    std::string made;
    // A failed ASSERT leaves only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(backup.TakeNow(&reason, &made), 0) << reason;
    // A higher count means that a sale was finished between the start and the end of this copy.
    if (stored.load() > before)
      ++*overlapping;
    Db copy(made);
    ASSERT_EQ(copy.One("PRAGMA integrity_check"), "ok") << made;
    checkCopy(copy, made);
  }
}

class BackupTest : public ::testing::Test {
public:
  BackupTest()
  {
    Stock stock(database);  // the till's schema
    // The starting stock of 1000000 is the number the stock check later subtracts from.
    for (int i = 1; i <= kLinesPerBasket; ++i)
      stock.AddProduct(MakeProduct("Ware " + std::to_string(i), "40" + std::to_string(i), 1.5f, 1000000));
  }

  // Enough stored baskets that a copy takes many steps.
  void FillBaskets(int count)
  {
    Db db(database);
    std::string sql = "BEGIN;";
    // The dates run from 1000 upwards, so 1000 baskets take 1000 to 1999. Stock counts are not
    // lowered here, so a check of stock against lines has to leave these baskets out.
    for (int basket = 0; basket < count; ++basket)
      for (int line = 0; line < kLinesPerBasket; ++line)
        sql += "INSERT INTO trades (productid, prize, date, number) VALUES (" + std::to_string(line + 1) +
               ", 1.50, " + std::to_string(1000 + basket) + ", 1);";
    sql += "COMMIT;";
    ASSERT_TRUE(db.Exec(sql));
  }

  // Members are initialised in this order: dir must come first, because the two paths are made
  // from it.
  TempDir dir;
  std::string database = dir.File("ladora.db");
  std::string backups = dir.File("backup");
};

TEST(BackupNames, FromTheDatabaseAndTheLocalTime)
{
  TestClock clock(kWinterMorning);
  // The time goes between the name and its extension, if there is one, and the directory is
  // "backup" beside the database. A file in the root gives "/backup" without a double slash, a
  // bare name gives "./backup".
  struct Case {
    const char* database;
    const char* name;
    const char* directory;
  } cases[] = {
    {"/var/lib/ladora/ladora.db", "ladora_2026-12-21_09-05-09.db", "/var/lib/ladora/backup"},
    {"/srv/shop.sqlite", "shop_2026-12-21_09-05-09.sqlite", "/srv/backup"},
    {"/srv/kasse", "kasse_2026-12-21_09-05-09", "/srv/backup"},
    {"/laden.db", "laden_2026-12-21_09-05-09.db", "/backup"},
    {"ladora.db", "ladora_2026-12-21_09-05-09.db", "./backup"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Backup::FileName(c.database, kWinterMorning), c.name) << c.database;
    EXPECT_EQ(Backup::DefaultDirectory(c.database), c.directory) << c.database;
  }
  // Summer time: the clock shows 10 o'clock for 08:00 UTC.
  EXPECT_EQ(Backup::FileName("ladora.db", 1782288000), "ladora_2026-06-24_10-00-00.db");
}

TEST_F(BackupTest, TheCopyHoldsWhatTheDatabaseHolds)
{
  FillBaskets(10);
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  std::string reason;
  std::string made;
  ASSERT_EQ(backup.TakeNow(&reason, &made), 0) << reason;
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_09-05-09.db");
  // Comparing the whole list also shows that no partial file was left beside the copy.
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{"ladora_2026-12-21_09-05-09.db"});
  Db copy(made);
  EXPECT_EQ(copy.One("PRAGMA integrity_check"), "ok");
  // 10 baskets of 5 lines.
  EXPECT_EQ(copy.One("SELECT count(*) FROM trades"), "50");
  EXPECT_EQ(copy.One("SELECT group_concat(name) FROM (SELECT name FROM products ORDER BY id)"),
            "Ware 1,Ware 2,Ware 3,Ware 4,Ware 5");
}

// Baskets are stored through another connection the whole time, a little more often than a
// busy till stores them; every copy must be a state the database was in between two of them. At
// least three copies must have been taken while baskets were being stored, or the test has not
// shown anything.
TEST_F(BackupTest, ACopyTakenWhileBasketsAreStoredHoldsWholeBasketsOnly)
{
  FillBaskets(1000);
  std::atomic<int32> stored{0};
  std::jthread seller([&](std::stop_token stop) {
    Db db(database);
    for (int32 tradeTime = 2000000; !stop.stop_requested(); ++tradeTime) {
      if (StoreBasket(db, tradeTime))
        stored.fetch_add(1);
      std::this_thread::sleep_for(50ms);
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return stored.load() > 0; }, 10s));

  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  int overlapping = 0;
  ASSERT_NO_FATAL_FAILURE(CopyWhileStoring(
    backup, clock, stored,
    [](Db& copy, const std::string& made) {
      EXPECT_EQ(copy.Column("SELECT date FROM trades GROUP BY date HAVING count(*) <> " +
                            std::to_string(kLinesPerBasket)),
                std::vector<std::string>{})
          << "baskets cut apart in " << made;
      // The stock counts went down in the same transactions as the lines were stored.
      const std::string lines = copy.One("SELECT count(*) FROM trades WHERE date >= 2000000");
      EXPECT_EQ(copy.One("SELECT sum(1000000 - supplies) FROM products"), lines) << made;
    },
    &overlapping));
  EXPECT_GE(overlapping, 3) << "no copy was taken while baskets were being stored";
}

// Ages of copies in days (oldest first) and which of them stay: every copy of the last seven
// days, the newest of each week for eight weeks before, the newest of each month for two years
// before that, and the newest copy whatever its age.
TEST(BackupThinning, EveryRecentCopyThenOneAWeekThenOneAMonth)
{
  TestClock clock(kWinterMorning);
  constexpr std::time_t kDay = 24 * 60 * 60;
  const std::time_t now = kWinterMorning;
  // kWinterMorning is a Monday; weeks are counted from a Thursday (1 January 1970).
  struct Case {
    const char* name;
    std::vector<double> ages;
    std::vector<bool> keep;
  } cases[] = {
    {"none", {}, {}},
    {"one, however old", {2000}, {true}},
    {"the last seven days whole", {6.9, 3, 3, 0.5, 0}, {true, true, true, true, true}},
    {"older: the newest of each week", {20.5, 20, 19.5, 12, 11.9, 8}, {false, false, true, false, true, true}},
    {"past the weeks: the newest of each month", {400, 399, 380, 100, 90, 66, 1},
     {false, true, true, false, true, true, true}},
    {"past two years: gone", {900, 800, 760, 700, 0}, {false, false, false, true, true}},
    {"a clock put back: copies from the future stay", {1, -1, -2}, {true, true, true}},
  };
  for (const Case& c : cases) {
    std::vector<std::time_t> times;
    for (double age : c.ages)
      times.push_back(now - std::time_t(age * kDay));
    EXPECT_EQ(Backup::Thin(times, now), c.keep) << c.name;
  }
}

// Rotation thins the copies by their names' times; files that are no copies of this database
// are left alone, a copy cut off half-way goes.
TEST_F(BackupTest, RotationThinsTheCopiesAndLeavesOtherFilesAlone)
{
  TestClock clock(kWinterMorning);
  fs::create_directories(backups);
  const std::vector<std::string> others = {"notes.txt", "shop_2020-01-01_00-00-00.db",
                                           "ladora_2020-01-01_00-00-00.db.bak", "ladora_latest.db"};
  for (const std::string& name : others)
    dir.WriteFile("backup/" + name, "x");
  dir.WriteFile("backup/ladora_2020-01-01_00-00-00.db.part", "half");
  const std::vector<std::string> gone = {"ladora_2020-01-01_00-00-00.db", "ladora_2026-11-01_10-00-00.db",
                                         "ladora_2026-11-01_18-00-00.db", "ladora_2026-12-03_08-00-00.db"};
  const std::vector<std::string> kept = {"ladora_2025-06-30_18-00-00.db", "ladora_2026-11-02_18-00-00.db",
                                         "ladora_2026-12-04_08-00-00.db", "ladora_2026-12-15_08-00-00.db",
                                         "ladora_2026-12-20_08-00-00.db", "ladora_2026-12-21_07-00-00.db"};
  for (const auto& list : {gone, kept})
    for (const std::string& name : list)
      dir.WriteFile("backup/" + name, "x");

  Backup backup(database, backups);
  std::string reason;
  std::string made;
  ASSERT_EQ(backup.TakeNow(&reason, &made), 0) << reason;
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), kept.begin(), kept.end());
  expected.push_back("ladora_2026-12-21_09-05-09.db");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(backups), expected);
}

// Asked for a copy only if the database changed, the backup takes none while the newest copy
// holds what the database holds, and one as soon as anything was written since it began.
TEST_F(BackupTest, ACopyOnlyWhenTheDatabaseChanged)
{
  FillBaskets(10);
  TestClock clock(kWinterMorning);
  // Written a while ago: a copy begun now certainly began after it.
  const timespec anHourAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, database.c_str(), anHourAgo, 0), 0);
  Backup backup(database, backups);
  std::string made;
  ASSERT_EQ(backup.TakeNow(nullptr, &made, BackupPace::kGiveWay, BackupNeed::kIfChanged), 0);
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_09-05-09.db") << "the first copy is always needed";

  clock.Advance(3600);
  ASSERT_EQ(backup.TakeNow(nullptr, &made, BackupPace::kFull, BackupNeed::kIfChanged), 0);
  EXPECT_EQ(made, "");
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{"ladora_2026-12-21_09-05-09.db"});

  Db db(database);
  ASSERT_TRUE(StoreBasket(db, 5000));
  clock.Advance(3600);
  ASSERT_EQ(backup.TakeNow(nullptr, &made, BackupPace::kGiveWay, BackupNeed::kIfChanged), 0);
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_11-05-09.db");
  EXPECT_EQ(Db(made).One("SELECT count(*) FROM trades"), "55");
  // Asked for one whatever: taken.
  clock.Advance(60);
  ASSERT_EQ(backup.TakeNow(nullptr, &made), 0);
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_11-06-09.db");
}

// At full pace the copy is the same, and it says how far it is as it goes.
TEST_F(BackupTest, AtFullPaceTheSameCopyWithItsProgress)
{
  FillBaskets(20000);
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  std::vector<double> progress;
  std::string reason;
  std::string made;
  ASSERT_EQ(backup.TakeNow(&reason, &made, BackupPace::kFull, BackupNeed::kAlways,
                           [&](double done) { progress.push_back(done); }),
            0)
      << reason;
  Db copy(made);
  EXPECT_EQ(copy.One("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(copy.One("SELECT count(*) FROM trades"), "100000");
  ASSERT_GE(progress.size(), 2u) << "a copy of several megabytes goes in steps";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 1.0);
}

// A database with a write-ahead log does not hold writers off with a read transaction: at full
// pace it is copied through SQLite's backup and the copy checked after it; the copy holds what
// is still in the log, and so does one taken giving way.
TEST_F(BackupTest, WithAWriteAheadLogTheCopyHoldsTheLoggedSales)
{
  FillBaskets(100);
  Db db(database);
  ASSERT_EQ(db.One("PRAGMA journal_mode=WAL"), "wal");
  ASSERT_TRUE(db.Exec("PRAGMA wal_autocheckpoint=0"));
  ASSERT_TRUE(StoreBasket(db, 9000));
  ASSERT_TRUE(fs::exists(database + "-wal"));
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  for (BackupPace pace : {BackupPace::kFull, BackupPace::kGiveWay}) {
    clock.Advance(1);
    std::string reason;
    std::string made;
    ASSERT_EQ(backup.TakeNow(&reason, &made, pace), 0) << reason;
    Db copy(made);
    EXPECT_EQ(copy.One("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(copy.One("SELECT count(*) FROM trades"), "505");
  }
}

// A copy that would leave the disk nearly full is refused before it is begun; the reserve is a
// twentieth of the disk, at least 64 MiB.
TEST_F(BackupTest, ACopyThatWouldFillTheDiskIsRefused)
{
  FillBaskets(10);
  const std::uint64_t size = fs::file_size(database);
  constexpr std::uint64_t kMiB = 1 << 20;
  struct Case {
    const char* name;
    std::uint64_t total;
    std::uint64_t available;
    bool taken;
  } cases[] = {
    {"small disk, the least reserve left", 200 * kMiB, size + 64 * kMiB, true},
    {"small disk, less than the least reserve", 200 * kMiB, size + 63 * kMiB, false},
    {"large disk, a twentieth left", 10000 * kMiB, size + 500 * kMiB, true},
    {"large disk, less than a twentieth", 10000 * kMiB, size + 499 * kMiB, false},
    {"not even the copy fits", 10000 * kMiB, size / 2, false},
  };
  TestClock clock(kWinterMorning);
  for (const Case& c : cases) {
    clock.Advance(1);
    Backup backup(database, backups);
    backup.SetDiskSpaceForTesting([&](const std::string& directory, Backup::DiskSpace* space) {
      EXPECT_EQ(directory, backups);
      *space = {c.total, c.available};
      return true;
    });
    const size_t before = FilesIn(backups).size();
    std::string reason;
    EXPECT_EQ(backup.TakeNow(&reason), c.taken ? 0 : -1) << c.name;
    EXPECT_EQ(FilesIn(backups).size(), before + (c.taken ? 1 : 0)) << c.name;
    if (!c.taken) {
      EXPECT_TRUE(reason.starts_with("zu wenig freier Platz auf dem Datenträger")) << reason;
    }
  }
}

// A page of the sale lines overwritten with rubbish: the copy fails its check and is not kept,
// the newest good copy stays, and the reason says in German what happened and which copy to
// restore.
TEST_F(BackupTest, ADamagedDatabaseGivesNoCopyAndNamesTheNewestGoodOne)
{
  FillBaskets(2000);
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  std::string good;
  ASSERT_EQ(backup.TakeNow(nullptr, &good), 0);

  const std::string pages = Db(database).One("PRAGMA page_count");
  const long pageSize = std::stol(Db(database).One("PRAGMA page_size"));
  ASSERT_GT(std::stol(pages), 20);
  {
    // A quarter into the file: a leaf of the sale lines (their indexes come after them).
    std::FILE* file = std::fopen(database.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, (std::stol(pages) / 4) * pageSize, SEEK_SET);
    const std::string rubbish(size_t(pageSize), '\x5a');
    std::fwrite(rubbish.data(), 1, rubbish.size(), file);
    std::fclose(file);
  }
  ASSERT_NE(Db(database).One("PRAGMA quick_check"), "ok") << "the rubbish must be found by the check";

  for (BackupPace pace : {BackupPace::kGiveWay, BackupPace::kFull}) {
    clock.Advance(60);
    std::string reason;
    std::string made;
    EXPECT_EQ(backup.TakeNow(&reason, &made, pace), -1);
    EXPECT_EQ(made, "");
    EXPECT_TRUE(reason.starts_with("die Datenbank ist beschädigt (")) << reason;
    EXPECT_NE(reason.find("die neueste gute Sicherung zurückspielen: " + good), std::string::npos) << reason;
    EXPECT_EQ(FilesIn(backups), std::vector<std::string>{fs::path(good).filename().string()});
  }
}

TEST_F(BackupTest, SeveralCopiesWithinOneSecondLeaveOne)
{
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  // The clock is not advanced between the two calls, so both copies get the same name; the second
  // must succeed although the file exists.
  ASSERT_EQ(backup.TakeNow(), 0);
  ASSERT_EQ(backup.TakeNow(), 0);
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{"ladora_2026-12-21_09-05-09.db"});
}

TEST_F(BackupTest, FailuresSayWhy)
{
  const std::string plainFile = dir.WriteFile("plain", "not a directory");
  struct Case {
    std::string name;
    std::string database;
    std::string directory;
    std::string reason;
  } cases[] = {
    {"directory under a file", database, plainFile + "/backup", "Not a directory"},
    {"directory's parent missing", database, dir.File("missing/backup"), "No such file or directory"},
    {"no database", dir.File("none.db"), backups, "unable to open database file"},
  };
  for (const Case& c : cases) {
    // made starts empty and must stay so, since no file came about.
    Backup backup(c.database, c.directory);
    std::string reason;
    std::string made;
    EXPECT_EQ(backup.TakeNow(&reason, &made), -1) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(made, "") << c.name;
  }
  // Holds whether the backup directory was never made or was made and left empty.
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{}) << "a failed copy left something behind";
}

TEST_F(BackupTest, InTheBackgroundItReportsInItsOwnThread)
{
  Backup backup(database, backups);
  // Starts at 1, neither success nor the -1 of a failure, so a report that never came fails the
  // check.
  std::atomic<int> status{1};
  std::thread::id reportedFrom;
  backup.TakeInBackground([&](int result, const std::string&) {
    reportedFrom = std::this_thread::get_id();
    status = result;
  });
  // Must come before the results are read: the callback writes to this function's variables, and
  // reportedFrom is not atomic.
  backup.Wait();
  EXPECT_EQ(status.load(), 0);
  EXPECT_NE(reportedFrom, std::this_thread::get_id());
  EXPECT_EQ(FilesIn(backups).size(), 1u);
}

// --- The till's backups -------------------------------------------------------------------

class TillBackupTest : public ::testing::Test {
public:
  TillBackupTest()
  {
    // The script creates an empty file at the path in the environment variable, so the file's
    // existence tells that the shutdown program was run.
    script = scripts.WriteFile("stand-in.sh", "#!/bin/sh\n: > \"$LADORA_BACKUP_MARKER\"\n");
    // The script must be executable to be started as a program.
    chmod(script.c_str(), 0755);
    marker = scripts.File("powered-off");
    setenv("LADORA_BACKUP_MARKER", marker.c_str(), 1);
    kit::SetShutdownProgramForTesting(script);
  }
  // Back to the program set in the test main, because the script disappears with its temporary
  // directory.
  ~TillBackupTest() override { kit::SetShutdownProgramForTesting("/bin/true"); }

  TillDirectory dir;
  TempDir scripts;
  std::string script;
  std::string marker;
};

TEST_F(TillBackupTest, AtStartAndBeforeTheExportOnQuitting)
{
  TestClock clock(kWinterMorning);
  {
    RunningTill till(dir.Path());
    EXPECT_EQ(fs::path(till.App().BackupPath().Std()).lexically_normal(), dir.File("backup"));
    // The start-up copy must be there before the clock moves on, as its name is expected to carry
    // 09:05:09.
    ASSERT_TRUE(WaitUntil([&] { return FilesIn(dir.File("backup")).size() == 1; }, 20s));

    till.SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Honig", "7711", 4.5f, 10)));
    till.Post(SellMessage("7711", kWinterMorning));
    // The sale was only posted; Sync comes before the basket is looked up.
    till.Sync();
    basket_f* basket = till.App().FindBasket(kWinterMorning);
    ASSERT_NE(basket, nullptr);
    till.Post(SaveTradeMessage(basket));
    // Gives the copy taken on quitting a name of its own, 09-06-09; within the same second it
    // would replace the first.
    clock.Advance(60);
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(20s));
    EXPECT_TRUE(till.Window().log->WithCode(BACKUP_FAILED).empty());
  }
  const std::vector<std::string> expected = {"ladora_2026-12-21_09-05-09.db", "ladora_2026-12-21_09-06-09.db"};
  ASSERT_EQ(FilesIn(dir.File("backup")), expected);
  Db copy(dir.File("backup/ladora_2026-12-21_09-06-09.db"));
  EXPECT_EQ(copy.One("PRAGMA integrity_check"), "ok");
  // The sale was made after the start-up copy, so finding it here shows that the second copy was
  // taken after the basket was stored.
  EXPECT_EQ(copy.One("SELECT number FROM trades"), "1");
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
}

// The till stores baskets of three lines while copies are taken beside it: each copy holds
// whole baskets, with the stock counts of just those.
TEST_F(TillBackupTest, ACopyTakenWhileTheTillStoresSalesHoldsWholeBaskets)
{
  TestClock clock(kWinterMorning);
  RunningTill till(dir.Path());
  for (int i = 1; i <= 3; ++i)
    till.SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Ware " + std::to_string(i), "77" + std::to_string(i),
                                                                 2.0f, 1000)));
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(dir.File("backup")).size() == 1; }, 20s));

  std::atomic<int32> stored{0};
  std::jthread seller([&](std::stop_token stop) {
    for (int32 tradeTime = kWinterMorning; !stop.stop_requested(); ++tradeTime) {
      for (int i = 1; i <= 3; ++i)
        till.Post(SellMessage("77" + std::to_string(i), tradeTime));
      till.Sync();
      till.Post(SaveTradeMessage(till.App().FindBasket(tradeTime)));
      till.Sync();
      stored.fetch_add(1);
      std::this_thread::sleep_for(20ms);
    }
  });

  Backup backup(dir.DatabaseFile(), dir.File("beside"));
  int overlapping = 0;
  ASSERT_NO_FATAL_FAILURE(CopyWhileStoring(
    backup, clock, stored,
    [](Db& copy, const std::string& made) {
      EXPECT_EQ(copy.Column("SELECT date FROM trades GROUP BY date HAVING count(*) <> 3"), std::vector<std::string>{})
          << "baskets cut apart in " << made;
      const std::string baskets = copy.One("SELECT count(DISTINCT date) FROM trades");
      EXPECT_EQ(copy.Column("SELECT 1000 - supplies FROM products"), std::vector<std::string>(3, baskets)) << made;
    },
    &overlapping));
  seller.request_stop();
  seller.join();
  EXPECT_GE(overlapping, 3) << "no copy was taken while the till stored sales";
}

TEST_F(TillBackupTest, TheSettingNamesTheDirectory)
{
  // A relative setting is taken from the till's directory, an absolute one as it stands.
  struct Case {
    std::string setting;
    std::string directory;
  } cases[] = {
    {"sicherung", dir.File("sicherung")},
    {dir.File("anderswo"), dir.File("anderswo")},
  };
  for (const Case& c : cases) {
    // Written before the till starts, so that its start-up backup already uses it.
    dir.SetSetting("backupPath", c.setting);
    RunningTill till(dir.Path());
    // Normalised, so that a path with "./" in it still compares equal.
    EXPECT_EQ(fs::path(till.App().BackupPath().Std()).lexically_normal(), c.directory);
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(c.directory).size() == 1; }, 20s)) << c.setting;
  }
}

// A directory that cannot be made: the window hears it at start-up and again on quitting. That
// first quit still writes the export but neither powers off nor ends, so that the alert is seen;
// choosing "Computer ausschalten" again goes on to the end.
TEST_F(TillBackupTest, AFailedBackupIsShownAndTheSecondQuitGoesOn)
{
  const std::string plainFile = dir.Dir().WriteFile("plain", "a file");
  dir.SetSetting("backupPath", plainFile + "/backup");
  dir.SetSetting("shutdownOnExit", "1");
  RunningTill till(dir.Path());
  std::vector<BMessage> failed = till.Window().log->WaitForCode(BACKUP_FAILED, 1, 20s);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_STREQ(failed[0].GetString("directory", ""), (plainFile + "/backup").c_str());
  EXPECT_STREQ(failed[0].GetString("error", ""), "Not a directory");

  till.Post(BMessage(QUIT));
  till.Sync();
  failed = till.Window().log->WaitForCode(BACKUP_FAILED, 2, 20s);
  EXPECT_EQ(failed.size(), 2u);
  EXPECT_STREQ(failed.back().GetString("error", ""), "Not a directory");
  EXPECT_FALSE(till.Ended());
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
  EXPECT_FALSE(fs::exists(marker));

  till.Post(BMessage(QUIT));
  ASSERT_TRUE(till.WaitForEnd(20s));
  // The third failure is posted to the window before the till ends; the window may read it after.
  EXPECT_EQ(till.Window().log->WaitForCode(BACKUP_FAILED, 3, 20s).size(), 3u);
  EXPECT_TRUE(fs::exists(marker));
}

// A till started again on a database that nothing has written since the last copy takes no
// copy, neither at the start nor at the day's end; after a sale both are taken again.
TEST_F(TillBackupTest, NoCopyOfADatabaseTheNewestCopyHolds)
{
  TestClock clock(kWinterMorning);
  {
    RunningTill till(dir.Path());
    ASSERT_TRUE(WaitUntil([&] { return FilesIn(dir.File("backup")).size() == 1; }, 20s));
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(20s));
  }
  // Written a while before the copies were taken (the till wrote its schema just before).
  const timespec anHourAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.DatabaseFile().c_str(), anHourAgo, 0), 0);
  const std::vector<std::string> copies = FilesIn(dir.File("backup"));
  ASSERT_FALSE(copies.empty());

  clock.Advance(3600);
  {
    RunningTill till(dir.Path());
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(20s));
    EXPECT_TRUE(till.Window().log->WithCode(BACKUP_FAILED).empty());
  }
  EXPECT_EQ(FilesIn(dir.File("backup")), copies);

  clock.Advance(3600);
  {
    RunningTill till(dir.Path());
    till.SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Honig", "7711", 4.5f, 10)));
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(20s));
  }
  const std::vector<std::string> after = FilesIn(dir.File("backup"));
  ASSERT_EQ(after.size(), copies.size() + 1);
  EXPECT_EQ(Db(dir.File("backup/" + after.back())).One("SELECT name FROM products"), "Honig");
}

}  // namespace
