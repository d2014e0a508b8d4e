// Tests of a backup copy: its name, what it holds while baskets are stored, at full pace and with a
// write-ahead log, the refusals and failures, and the copy in the background.

#include <gtest/gtest.h>
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Backup.h"
#include "tests/support/BackupFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(BackupNames, FromTheDatabaseAndTheLocalTime)
{
  TestClock clock(kWinterMorning);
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
  std::string made;
  ASSERT_TRUE(Succeeded(backup.TakeNow(), &made));
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_09-05-09.db");
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{"ladora_2026-12-21_09-05-09.db"});
  Db copy(made);
  EXPECT_EQ(copy.One("PRAGMA integrity_check"), "ok");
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

// At full pace the copy is the same, and it says how far it is as it goes.
TEST_F(BackupTest, AtFullPaceTheSameCopyWithItsProgress)
{
  FillBaskets(20000);
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  std::vector<double> progress;
  std::string made;
  ASSERT_TRUE(Succeeded(
    backup.TakeNow(BackupPace::kFull, BackupNeed::kAlways, [&](double done) { progress.push_back(done); }), &made));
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
    std::string made;
    ASSERT_TRUE(Succeeded(backup.TakeNow(pace), &made));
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
    const Result taken = backup.TakeNow();
    const std::string& reason = taken.Reason();
    EXPECT_EQ(taken.IsOk(), c.taken) << c.name;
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
  ASSERT_TRUE(Succeeded(backup.TakeNow(), &good));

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
    const Result taken = backup.TakeNow(pace);  // a failure names no copy
    const std::string& reason = taken.Reason();
    EXPECT_FALSE(taken.IsOk());
    EXPECT_TRUE(reason.starts_with("die Datenbank ist beschädigt (")) << reason;
    EXPECT_NE(reason.find("die neueste gute Sicherung zurückspielen: " + good), std::string::npos) << reason;
    EXPECT_EQ(FilesIn(backups), std::vector<std::string>{fs::path(good).filename().string()});
  }
}

TEST_F(BackupTest, SeveralCopiesWithinOneSecondLeaveOne)
{
  TestClock clock(kWinterMorning);
  Backup backup(database, backups);
  ASSERT_TRUE(Succeeded(backup.TakeNow()));
  ASSERT_TRUE(Succeeded(backup.TakeNow()));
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
    Backup backup(c.database, c.directory);
    const Result taken = backup.TakeNow();  // a failure names no copy
    EXPECT_FALSE(taken.IsOk()) << c.name;
    EXPECT_EQ(taken.Reason(), c.reason) << c.name;
  }
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{}) << "a failed copy left something behind";
}

TEST_F(BackupTest, InTheBackgroundItReportsInItsOwnThread)
{
  Backup backup(database, backups);
  std::atomic<bool> ok{false};
  std::thread::id reportedFrom;
  backup.TakeInBackground([&](const Result& outcome) {
    reportedFrom = std::this_thread::get_id();
    ok = outcome.IsOk();
  });
  backup.Wait();
  EXPECT_TRUE(ok.load());
  EXPECT_NE(reportedFrom, std::this_thread::get_id());
  EXPECT_EQ(FilesIn(backups).size(), 1u);
}

}  // namespace
