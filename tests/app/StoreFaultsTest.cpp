// Storing that fails: statements failed at the connection's seam, another connection holding the
// lock, the database file deleted or replaced. Whatever fails, nothing stored is lost or changed,
// the records are as before, the failure is answered with its reason, and a retry succeeds.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorldSnapshot.h"

namespace {

namespace fs = std::filesystem;

// Fails the statement with the given number (counted from 0 once armed) with the given code.
struct Faults {
  std::atomic<bool> armed{false};
  std::atomic<int> failAt{-1};
  std::atomic<int> code{SQLITE_FULL};
  std::atomic<int> seen{0};
  std::atomic<int> busyWaits{0};
  std::mutex mutex;
  std::vector<std::string> statements;  // those seen while armed

  void Arm(int at)
  {
    std::lock_guard<std::mutex> lock(mutex);
    statements.clear();
    seen = 0;
    failAt = at;
    armed = true;
  }

  StatementHooks Hooks()
  {
    StatementHooks hooks;
    hooks.before = [this](const char* sql) {
      if (!armed)
        return 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        statements.emplace_back(sql);
      }
      return seen++ == failAt ? code.load() : 0;
    };
    hooks.busy = [this](int) { busyWaits++; };
    return hooks;
  }
};

class StoreFaultsTest : public ::testing::Test {
public:
  StoreFaultsTest() : world(dir.DatabaseFile()) {}

  void Start(std::chrono::milliseconds busyTimeout = std::chrono::seconds(60))
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    options.busyTimeout = busyTimeout;
    options.statementHooks = faults.Hooks();
    till = std::make_unique<RunningTill>(std::move(options));
    seen = till->SentMessages().size();
  }

  void Do(const BMessage& message)
  {
    till->Post(message);
    till->Sync();
  }

  std::vector<BMessage> NewMessages()
  {
    std::vector<BMessage> all = till->SentMessages();
    std::vector<BMessage> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    seen = all.size();
    return fresh;
  }

  // The answer to a save, the messages before it dropped.
  BMessage SaveAnswer(basket_f* basket)
  {
    Do(SaveTradeMessage(basket));
    std::vector<BMessage> sent = NewMessages();
    if (sent.empty())
      return BMessage(0);
    return sent.back();
  }

  // The basket kTriple with every kind of line: its stored line of A removed, B changed from 2 to
  // 4, C scanned again (3 to 4), and the withdrawn W scanned (back on sale, a new line).
  basket_f* ChangedBasket()
  {
    basket_f* basket = till->App().FindBasket(StockedWorld::kTriple);
    Do(RemoveTradeMessage(basket->LineAt(0)));
    Do(UpdateTradeMessage(basket->LineAt(1), 4));
    Do(SellMessage("4003", StockedWorld::kTriple));
    Do(SellMessage("4009", StockedWorld::kTriple));
    return basket;
  }

  std::string Stored(const std::string& sql) const { return QueryValue(dir.DatabaseFile(), sql); }
  std::string StoredNumbers(int32 date) const
  {
    std::string text;
    for (auto& row : QueryRows(dir.DatabaseFile(), "SELECT number FROM trades WHERE date=" + std::to_string(date) +
                                                     " ORDER BY id"))
      text += row.at(0) + "|";
    return text;
  }
  std::string Supplies(int32 id) const { return Stored("SELECT supplies FROM products WHERE id=" + std::to_string(id)); }

  TillDirectory dir;
  StockedWorld world;
  Faults faults;
  std::unique_ptr<RunningTill> till;
  size_t seen = 0;
};

// The save runs BEGIN IMMEDIATE, a statement for each line and one for each line's product, and
// COMMIT. Each of them in turn fails: every time, everything is as before the save, and the answer
// names the reason. With no statement failing, the save is stored whole.
TEST_F(StoreFaultsTest, EveryStatementOfASaveFailingInTurnLeavesEverythingAsItWas)
{
  Start();
  basket_f* basket = ChangedBasket();
  NewMessages();
  const std::string before = WorldSnapshot(till->App(), dir.DatabaseFile());

  int failures = 0;
  for (int at = 0;; ++at) {
    SCOPED_TRACE("statement " + std::to_string(at));
    faults.Arm(at);
    testing::internal::CaptureStdout();
    const BMessage answer = SaveAnswer(basket);
    testing::internal::GetCapturedStdout();
    if (answer.what == BASKET_SAVED)
      break;
    ASSERT_EQ(answer.what, BASKET_NOT_SAVED);
    EXPECT_EQ(answer.GetPointer("basket"), basket);
    EXPECT_STREQ(answer.GetString("error", ""), "database or disk is full");
    EXPECT_EQ(WorldSnapshot(till->App(), dir.DatabaseFile()), before);
    failures++;
    ASSERT_LT(failures, 50);
  }
  // BEGIN, four lines with a statement each and a product row each, COMMIT.
  std::lock_guard<std::mutex> lock(faults.mutex);
  EXPECT_EQ(failures, 10);
  ASSERT_EQ(faults.statements.size(), 10u);
  EXPECT_EQ(faults.statements.front(), "BEGIN IMMEDIATE");
  EXPECT_EQ(faults.statements.back(), "COMMIT");
  // The statements are those of a save without a transaction, less their separate COMMITs.
  EXPECT_EQ(faults.statements[1], "DELETE FROM trades WHERE id=2");
  EXPECT_TRUE(faults.statements[2].starts_with("UPDATE products SET name='Apfel'")) << faults.statements[2];
  EXPECT_TRUE(faults.statements[7].starts_with("INSERT INTO trades")) << faults.statements[7];

  EXPECT_TRUE(basket->saved);
  EXPECT_EQ(StoredNumbers(StockedWorld::kTriple), "4|4|1|");
  EXPECT_EQ(Supplies(world.a), "11");
  EXPECT_EQ(Supplies(world.b), "3");
  EXPECT_EQ(Supplies(world.c), "19");
  EXPECT_EQ(Supplies(world.w), "0");
  EXPECT_EQ(Stored("PRAGMA integrity_check"), "ok");
}


// The product editor's save and a withdrawn product scanned back on sale are single statements;
// when theirs fails, the product list stays as it was and the answer says why.
TEST_F(StoreFaultsTest, AProductThatCannotBeStoredIsAnsweredWithTheReason)
{
  Start();
  faults.code = SQLITE_IOERR;
  const std::string before = WorldSnapshot(till->App(), dir.DatabaseFile());

  struct Case {
    const char* name;
    product_f product;
  };
  const Case cases[] = {
    {"new product", MakeProduct("Milch", "5001", 0.99f, 4)},
    {"held product", MakeProduct("Apfel neu", "4001", 2.75f, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults.Arm(0);
    testing::internal::CaptureStdout();
    const BMessage reply = till->Request(ProductMessage(SAVE_PRODUCT, c.product));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reply.what, PRODUCT_NOT_SAVED);
    EXPECT_STREQ(reply.GetString("error", ""), "disk I/O error");
    EXPECT_TRUE(NewMessages().empty()) << "the window hears of no product";
    EXPECT_EQ(WorldSnapshot(till->App(), dir.DatabaseFile()), before);
  }

  // A scan of the withdrawn W: not back on sale, not sold, and the window is told why.
  faults.Arm(0);
  testing::internal::CaptureStdout();
  Do(SellMessage("4009", 1200000000));
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("barcode not sold: 4009\n"), std::string::npos) << trace;
  std::vector<BMessage> sent = NewMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].what, PRODUCT_NOT_SAVED);
  EXPECT_STREQ(sent[0].GetString("error", ""), "disk I/O error");
  EXPECT_EQ(till->App().FindBasket(1200000000), nullptr);
  EXPECT_EQ(WorldSnapshot(till->App(), dir.DatabaseFile()), before);

  // Tried again with the store working, both go through.
  faults.armed = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(till->Request(ProductMessage(SAVE_PRODUCT, cases[0].product)).what, PRODUCT_SAVED);
  Do(SellMessage("4009", 1200000000));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(till->App().FindBasket(1200000000), nullptr);
  EXPECT_TRUE(till->App().FindProduct(world.w)->valid);
  EXPECT_EQ(Stored("SELECT count(*) FROM products WHERE barcode='5001'"), "1");
}

// Another program holds the write lock (a backup, a sqlite3 shell in a transaction). The save
// waits for it; once it is let go, the save goes through. The test lets go only once the save is
// seen waiting.
TEST_F(StoreFaultsTest, ASaveWaitsForAnotherConnectionsLock)
{
  OtherProgramLock other(dir.DatabaseFile());
  Start();
  basket_f* basket = ChangedBasket();
  NewMessages();
  ASSERT_TRUE(other.Take());

  testing::internal::CaptureStdout();
  till->Post(SaveTradeMessage(basket));
  EXPECT_TRUE(WaitUntil([&] { return faults.busyWaits.load() > 0; }));
  EXPECT_TRUE(other.Release());
  till->Sync();
  testing::internal::GetCapturedStdout();

  std::vector<BMessage> sent = NewMessages();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().what, BASKET_SAVED);
  EXPECT_EQ(StoredNumbers(StockedWorld::kTriple), "4|4|1|");
}

// Held longer than the busy timeout: the save fails with SQLite's reason and nothing changes; a
// save after the lock is gone succeeds. The lock is held until the answer is in.
TEST_F(StoreFaultsTest, ALockHeldLongerThanTheTimeoutFailsTheSaveAndARetrySucceeds)
{
  OtherProgramLock other(dir.DatabaseFile());
  Start(std::chrono::milliseconds(50));
  basket_f* basket = ChangedBasket();
  NewMessages();
  const std::string before = WorldSnapshot(till->App(), dir.DatabaseFile());
  ASSERT_TRUE(other.Take());

  testing::internal::CaptureStdout();
  const BMessage answer = SaveAnswer(basket);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer.what, BASKET_NOT_SAVED);
  EXPECT_STREQ(answer.GetString("error", ""), "database is locked");
  EXPECT_GT(faults.busyWaits.load(), 0);
  EXPECT_TRUE(other.Release());
  EXPECT_EQ(WorldSnapshot(till->App(), dir.DatabaseFile()), before);

  testing::internal::CaptureStdout();
  EXPECT_EQ(SaveAnswer(basket).what, BASKET_SAVED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(StoredNumbers(StockedWorld::kTriple), "4|4|1|");
}

// The database file is no longer the one open. The save is refused before anything is written,
// and the file the till opened keeps what it held.
struct GoneCase {
  const char* name;
  void (*act)(const std::string& file, const std::string& aside);
};

void PrintTo(const GoneCase& c, std::ostream* out)
{
  *out << c.name;
}

class DatabaseFileGone : public StoreFaultsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(DatabaseFileGone, RefusesEverySave)
{
  Start();
  basket_f* basket = ChangedBasket();
  NewMessages();
  const std::string before = WorldSnapshot(till->App(), dir.DatabaseFile());
  const std::string aside = dir.File("aside.db");
  fs::copy_file(dir.DatabaseFile(), dir.File("original.db"));
  GetParam().act(dir.DatabaseFile(), aside);
  const std::string remaining = fs::exists(dir.DatabaseFile()) ? DatabaseDump(dir.DatabaseFile()) : "";

  testing::internal::CaptureStdout();
  const BMessage answer = SaveAnswer(basket);
  const BMessage product = till->Request(ProductMessage(SAVE_PRODUCT, MakeProduct("Milch", "5001", 0.99f, 4)));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer.what, BASKET_NOT_SAVED);
  EXPECT_STREQ(answer.GetString("error", ""), kDatabaseFileGone);
  EXPECT_EQ(product.what, PRODUCT_NOT_SAVED);
  EXPECT_STREQ(product.GetString("error", ""), kDatabaseFileGone);

  // What is at the path now was not written to, and what the till had stored is all there.
  if (fs::exists(dir.DatabaseFile())) {
    EXPECT_EQ(DatabaseDump(dir.DatabaseFile()), remaining);
  }
  const std::string opened = fs::exists(aside) ? aside : dir.File("original.db");
  EXPECT_EQ(DatabaseDump(opened), DatabaseDump(dir.File("original.db")));
  BAutolock lock(till->App().Guard().Lock());
  EXPECT_FALSE(basket->saved);
}

INSTANTIATE_TEST_SUITE_P(
  Ways, DatabaseFileGone,
  ::testing::Values(GoneCase{"deleted", [](const std::string& file, const std::string&) { fs::remove(file); }},
                    GoneCase{"renamed", [](const std::string& file, const std::string& aside) { fs::rename(file, aside); }},
                    GoneCase{"replaced",
                             [](const std::string& file, const std::string& aside) {
                               fs::copy_file(file, aside);
                               const std::string fresh = file + ".new";
                               ExecSql(fresh, "CREATE TABLE other (x)");
                               fs::rename(fresh, file);
                             }}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
