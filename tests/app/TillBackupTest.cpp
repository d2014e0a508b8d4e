// Tests of the till's backups: at start and before the export on quitting, while it stores sales,
// the directory setting, a failed backup shown, and no copy the newest one already holds.

#include <gtest/gtest.h>

#include <ctime>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Backup.h"
#include "app/MessageCodes.h"
#include "tests/support/BackupFixture.h"
#include "tests/support/StandInShutdown.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class TillBackupTest : public ::testing::Test {
public:
  TillBackupTest()
  {
    marker = scripts.File("powered-off");
    setenv("LADORA_BACKUP_MARKER", marker.c_str(), 1);
  }

  TillDirectory dir;
  TempDir scripts;
  StandInShutdown standIn{scripts, ": > \"$LADORA_BACKUP_MARKER\"\n"};
  std::string marker;
};

TEST_F(TillBackupTest, AtStartAndBeforeTheExportOnQuitting)
{
  TestClock clock(kWinterMorning);
  {
    RunningTill till(dir.Path());
    EXPECT_EQ(fs::path(till.App().BackupPath().Std()).lexically_normal(), dir.File("backup"));
    ASSERT_TRUE(WaitUntil([&] { return FilesIn(dir.File("backup")).size() == 1; }, 20s));

    till.SendAndWait(ProductMessage(SAVE_PRODUCT, MakeProduct("Honig", "7711", 4.5f, 10)));
    till.Post(SellMessage("7711", kWinterMorning));
    till.Sync();
    basket_f* basket = till.App().FindBasket(kWinterMorning);
    ASSERT_NE(basket, nullptr);
    till.Post(SaveTradeMessage(basket));
    clock.Advance(60);
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(20s));
    EXPECT_TRUE(till.Window().log->WithCode(BACKUP_FAILED).empty());
  }
  const std::vector<std::string> expected = {"ladora_2026-12-21_09-05-09.db", "ladora_2026-12-21_09-06-09.db"};
  ASSERT_EQ(FilesIn(dir.File("backup")), expected);
  Db copy(dir.File("backup/ladora_2026-12-21_09-06-09.db"));
  EXPECT_EQ(copy.One("PRAGMA integrity_check"), "ok");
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
  struct Case {
    std::string setting;
    std::string directory;
  } cases[] = {
    {"sicherung", dir.File("sicherung")},
    {dir.File("anderswo"), dir.File("anderswo")},
  };
  for (const Case& c : cases) {
    dir.SetSetting("backupPath", c.setting);
    RunningTill till(dir.Path());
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
