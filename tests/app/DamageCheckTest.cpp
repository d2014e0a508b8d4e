// Tests of the damage check after start-up: what it finds, when it runs again, and giving way to a sale.

#include "app/DamageCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/SQLConnection.h"
#include "app/Backup.h"
#include "app/MessageCodes.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLines = 3000;

// A check whose first attempt holds the database until a sale has waited for it (the store's
// busy hook), noting whether it read on although the sale had asked it to let go.
struct FirstCheckHeldForASale {
  std::function<void(int)> DuringCheck()
  {
    return [this](int attempt) {
      if (attempt != 1)
        return;
      if (holding.exchange(true)) {
        readOnAfterAsked = true;
        return;
      }
      heldUntilAsked = WaitUntil([this] { return saleWaited.load(); }, 30s);
    };
  }
  std::function<void(int)> SaleWaits()
  {
    return [this](int) { saleWaited = true; };
  }

  std::atomic<bool> holding{false};
  std::atomic<bool> saleWaited{false};
  std::atomic<bool> heldUntilAsked{false};
  std::atomic<bool> readOnAfterAsked{false};
};

// The till's schema with a product and kLines sale lines, one a minute: old pages and index
// pages enough to damage one of them.
class DamageCheckTest : public ::testing::Test {
public:
  DamageCheckTest()
  {
    { Stock stock(database.c_str()); }
    EXPECT_TRUE(ExecSql(database, "INSERT INTO products (name, barcode, prize, supplies, valid, insertdate) "
                                  "VALUES ('Apfel', '4001', 2.5, 10, 1, 1100000000);"
                                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(kLines - 1) +
                                    ") INSERT INTO trades (productid, prize, date, number) "
                                    "SELECT 1, 2.5, 1134946800 + 60 * i, 1 FROM n;"));
  }

  DamageCheck::Outcome CheckOnce(std::vector<std::string>* faults = nullptr, int* attempts = nullptr)
  {
    DamageCheck check(database, options);
    check.Start([faults](const std::string& fault) {
      if (faults != nullptr)
        faults->push_back(fault);
    });
    const DamageCheck::Outcome outcome = check.Wait();
    if (attempts != nullptr)
      *attempts = check.Attempts();
    return outcome;
  }

  TempDir dir;
  std::string database = dir.File("ladora.db");
  DamageCheck::Options options;
};

bool Exists(const std::string& path)
{
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

struct DamageCase {
  const char* name;
  const char* table;  // whose first leaf page gets garbage; null for none
  DamageCheck::Outcome expected;
};

// A case is listed by its name.
void PrintTo(const DamageCase& c, std::ostream* os)
{
  *os << c.name;
}

class DamageCheckCases : public DamageCheckTest, public ::testing::WithParamInterface<DamageCase> {};

// Garbage in the oldest page of the sale lines or in a page of an index is found and handed to
// `found` with SQLite's words; a sound database is recorded as checked, a damaged one never.
TEST_P(DamageCheckCases, FindsAGarbagePageAndRecordsOnlyASoundDatabase)
{
  const DamageCase& damage = GetParam();
  if (damage.table != nullptr) {
    ASSERT_TRUE(DamageLeafPage(database, damage.table, 0, false));
  }
  std::vector<std::string> faults;
  EXPECT_EQ(CheckOnce(&faults), damage.expected);
  if (damage.expected == DamageCheck::Outcome::kDamaged) {
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_FALSE(faults[0].empty());
    EXPECT_NE(faults[0], "ok");
  } else {
    EXPECT_TRUE(faults.empty()) << faults[0];
  }
  EXPECT_EQ(Exists(DamageCheck::RecordPath(database)), damage.expected == DamageCheck::Outcome::kSound);
}

INSTANTIATE_TEST_SUITE_P(Pages, DamageCheckCases,
                         ::testing::Values(DamageCase{"Sound", nullptr, DamageCheck::Outcome::kSound},
                                           DamageCase{"OldSaleLines", "trades", DamageCheck::Outcome::kDamaged},
                                           DamageCase{"DateIndex", "trades_date_index", DamageCheck::Outcome::kDamaged},
                                           DamageCase{"ProductNameIndex", "products_name_index",
                                                      DamageCheck::Outcome::kDamaged}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checked once: the next start finds the database as it was at the sound check and skips it; a
// sale stored since, or a file put in its place, is checked again.
TEST_F(DamageCheckTest, RunsAgainOnlyWhenTheDatabaseChanged)
{
  int attempts = -1;
  EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kSound);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kUnchanged);
  EXPECT_EQ(attempts, 0);

  ASSERT_TRUE(ExecSql(database, "INSERT INTO trades (productid, prize, date, number) VALUES (1, 2.5, 1300000000, 1)"));
  EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kSound);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kUnchanged);

  // A restored copy: the same bytes in another file.
  const std::string copy = ReadWholeFile(database);
  ASSERT_FALSE(copy.empty());
  dir.WriteFile("restored.db", copy);
  ASSERT_EQ(rename(dir.File("restored.db").c_str(), database.c_str()), 0);
  EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kSound);
  EXPECT_EQ(attempts, 1);
}

// A record that is no record (cut off, or garbage) means one more check, not a skipped one.
TEST_F(DamageCheckTest, ARecordThatCannotBeReadMeansACheck)
{
  for (const char* record : {"", "12 34", "rubbish\n"}) {
    SCOPED_TRACE(record);
    dir.WriteFile("ladora.db-checked", record);
    int attempts = -1;
    EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kSound);
    EXPECT_EQ(attempts, 1);
  }
}

// A sale stored while the check holds the database does not wait for the check: the till's
// connection asks it to give way when it finds the database locked, the check lets go at once
// and begins again when the sale is in, and what it records is the database with the sale.
TEST_F(DamageCheckTest, GivesWayToASaleAndBeginsAgain)
{
  options.quiet = 5ms;
  FirstCheckHeldForASale held;
  options.duringCheck = held.DuringCheck();
  DamageCheck check(database, options);
  SQLiteConnection till(database.c_str(), std::chrono::seconds(60));
  till.SetWhenBusy([&check] { return check.GiveWay(); });
  StatementHooks hooks;
  hooks.busy = held.SaleWaits();
  till.SetHooksForTesting(hooks);

  check.Start({});
  ASSERT_TRUE(WaitUntil([&] { return held.holding.load(); }));
  EXPECT_TRUE(Succeeded(till.Exec("BEGIN IMMEDIATE")));
  EXPECT_TRUE(Succeeded(till.Exec("INSERT INTO trades (productid, prize, date, number) VALUES (1, 2.5, 1300000000, 1)")));
  EXPECT_TRUE(Succeeded(till.Exec("COMMIT")));
  EXPECT_TRUE(held.heldUntilAsked.load());
  EXPECT_FALSE(held.readOnAfterAsked.load()) << "the first check read on although the sale had asked it to let go";

  EXPECT_EQ(check.Wait(), DamageCheck::Outcome::kSound);
  EXPECT_GE(check.Attempts(), 2);
  options.duringCheck = {};
  int attempts = -1;
  EXPECT_EQ(CheckOnce(nullptr, &attempts), DamageCheck::Outcome::kUnchanged);
  EXPECT_EQ(QueryValue(database, "SELECT count(*) FROM trades"), std::to_string(kLines + 1));
}

// Stopped while it waits for a quiet moment (the till ends meanwhile), the check ends at once and
// records nothing; nothing begins after that.
TEST_F(DamageCheckTest, StoppedItRecordsNothing)
{
  options.quiet = std::chrono::hours(1);
  DamageCheck* running = nullptr;
  options.duringCheck = [&running](int) { running->GiveWay(); };
  DamageCheck check(database, options);
  running = &check;
  check.Start({});
  ASSERT_TRUE(WaitUntil([&] { return check.Attempts() == 1; }));
  check.Stop();
  EXPECT_EQ(check.Wait(), DamageCheck::Outcome::kNotChecked);
  EXPECT_EQ(check.Attempts(), 1);
  EXPECT_FALSE(Exists(DamageCheck::RecordPath(database)));
  check.Start({});
  EXPECT_EQ(check.Wait(), DamageCheck::Outcome::kNotChecked);
}


// --- The till's check --------------------------------------------------------------------

class TillDamageCheckTest : public ::testing::Test {
public:
  TillDamageCheckTest()
  {
    { Stock schema(dir.DatabaseFile().c_str()); }
    EXPECT_TRUE(ExecSql(dir.DatabaseFile(),
                        "INSERT INTO products (name, barcode, prize, supplies, valid, insertdate) "
                        "VALUES ('Apfel', '4001', 2.5, 100000, 1, 1100000000);"
                        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kLines - 1) +
                          ") INSERT INTO trades (productid, prize, date, number) "
                          "SELECT 1, 2.5, 1134946800 + 60 * i, 1 FROM n;"));
    options.programDirectory = dir.Path();
    options.recentTrades = 100;
  }

  TillDirectory dir;
  StartupOptions options;
};

// A sound database is checked after the start-up backup and nothing is shown; the next start
// finds it unchanged and does not check it again.
TEST_F(TillDamageCheckTest, ASoundDatabaseIsCheckedOnceAndNothingIsShown)
{
  for (DamageCheck::Outcome expected : {DamageCheck::Outcome::kSound, DamageCheck::Outcome::kUnchanged}) {
    RunningTill till(options);
    till.App().WaitForBackup();
    EXPECT_EQ(till.App().WaitForDamageCheck(), expected);
    till.Sync();
    EXPECT_TRUE(till.Sent().WithCode(DATABASE_DAMAGED).empty());
    EXPECT_TRUE(till.Sent().WithCode(BACKUP_FAILED).empty());
  }
}

// A sale saved while the till's check holds the database is stored at once: its commit finds the
// database locked, the check lets go, and it is checked again with the sale in it.
TEST_F(TillDamageCheckTest, ASaleSavedDuringTheCheckDoesNotWaitForIt)
{
  FirstCheckHeldForASale held;
  options.damageCheck.quiet = 5ms;
  options.damageCheck.duringCheck = held.DuringCheck();
  options.statementHooks.busy = held.SaleWaits();
  RunningTill till(options);
  ASSERT_TRUE(WaitUntil([&] { return held.holding.load(); }));

  const int64 tradeTime = 1300000000;
  till.Post(SellMessage("4001", tradeTime));
  till.Sync();
  basket_f* basket = till.App().FindBasket(tradeTime);
  ASSERT_NE(basket, nullptr);
  till.Post(SaveTradeMessage(basket));
  EXPECT_EQ(till.Sent().WaitForCode(BASKET_SAVED, 1, 30s).size(), 1u);
  EXPECT_TRUE(held.heldUntilAsked.load());
  EXPECT_FALSE(held.readOnAfterAsked.load()) << "the first check read on although the sale had asked it to let go";
  EXPECT_EQ(till.App().WaitForDamageCheck(), DamageCheck::Outcome::kSound);
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM trades"), std::to_string(kLines + 1));
}

}  // namespace
