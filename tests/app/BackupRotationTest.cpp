// Tests of the backups' rotation: which copies are kept as they age, the other files left alone,
// and a copy only when the database changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Backup.h"
#include "tests/support/BackupFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TestClock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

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
  std::string made;
  ASSERT_TRUE(Succeeded(backup.TakeNow(), &made));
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
  ASSERT_TRUE(Succeeded(backup.TakeNow(BackupPace::kGiveWay, BackupNeed::kIfChanged), &made));
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_09-05-09.db") << "the first copy is always needed";

  clock.Advance(3600);
  ASSERT_TRUE(Succeeded(backup.TakeNow(BackupPace::kFull, BackupNeed::kIfChanged), &made));
  EXPECT_EQ(made, "");
  EXPECT_EQ(FilesIn(backups), std::vector<std::string>{"ladora_2026-12-21_09-05-09.db"});

  Db db(database);
  ASSERT_TRUE(StoreBasket(db, 5000));
  clock.Advance(3600);
  ASSERT_TRUE(Succeeded(backup.TakeNow(BackupPace::kGiveWay, BackupNeed::kIfChanged), &made));
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_11-05-09.db");
  EXPECT_EQ(Db(made).One("SELECT count(*) FROM trades"), "55");
  // Asked for one whatever: taken.
  clock.Advance(60);
  ASSERT_TRUE(Succeeded(backup.TakeNow(), &made));
  EXPECT_EQ(made, backups + "/ladora_2026-12-21_11-06-09.db");
}

}  // namespace
