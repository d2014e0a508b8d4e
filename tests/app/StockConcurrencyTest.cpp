// Tests of the store under concurrent callers, one operation at a time, and of its transactions,
// which write their changes together or not at all.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/Stock.h"
#include "tests/support/Price.h"
#include "tests/support/StockFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/Trace.h"
#include "tests/support/Watchdog.h"

namespace {

TEST_F(StockTest, ConcurrentCallersAreSerialisedOneOperationAtATime)
{
  constexpr int kThreads = 4;
  constexpr int kTradesEach = 40;
  std::vector<std::vector<int>> ids(kThreads);
  Watchdog watchdog(std::chrono::seconds(60), "concurrent store calls");
  std::string trace = Captured([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kTradesEach; i++)
          ids[t].push_back(ValueOf(stock->AddTrade(trade_f{0, t + 1, Price(1.0), 1700000000 + t, static_cast<uint32>(i)}), -1));
        RecordList<trade_f> list;
        EXPECT_TRUE(Succeeded(stock->GetTrades(&list)));
      });
    }
    for (std::thread& thread : threads)
      thread.join();
  });

  std::set<int> all;
  for (const std::vector<int>& own : ids) {
    for (size_t i = 1; i < own.size(); i++)
      EXPECT_GT(own[i], own[i - 1]);
    all.insert(own.begin(), own.end());
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kTradesEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(Trades().size(), all.size());

  // Each operation's lines stay together: an insert is followed by its result, COMMIT, its
  // result and the new id, never by another thread's line.
  std::vector<std::string> lines = Lines(trace);
  for (size_t i = 0; i < lines.size(); i++) {
    if (!lines[i].starts_with("SQLiteConnection::Exec(INSERT"))
      continue;
    ASSERT_LT(i + 4, lines.size());
    EXPECT_EQ(lines[i + 1], "   result: not an error");
    EXPECT_EQ(lines[i + 2], "SQLiteConnection::Exec(COMMIT);");
    EXPECT_TRUE(lines[i + 4].starts_with("new trade id ")) << lines[i + 4];
  }
  // And each load's query is followed by its own result.
  int loads = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] != "SQLiteConnection::Exec(SELECT * FROM trades);")
      continue;
    loads++;
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1], "   result: not an error");
  }
  EXPECT_EQ(loads, kThreads);
}

// Between Begin and Commit the changes are one: no "COMMIT" after each of them, and a Rollback
// takes them all back. Outside a transaction each change is still followed by "COMMIT".
TEST_F(StockTest, ATransactionWritesItsChangesTogetherOrNotAtAll)
{
  ASSERT_EQ(Add(MakeProduct("Brot", "4001")), 1);
  product_f changed = MakeProduct("Brot", "4001", 2.5);
  changed.supplies = 7;
  std::string trace = Captured([&] {
    ASSERT_TRUE(Succeeded(stock->Begin()));
    EXPECT_TRUE(stock->InTransaction());
    EXPECT_EQ(ValueOf(stock->AddTrade(trade_f{0, 1, Price(2.5), 1700000000, 3})), 1);
    EXPECT_TRUE(Succeeded(stock->UpdateProduct(1, changed)));
    stock->Rollback();
  });
  EXPECT_FALSE(stock->InTransaction());
  EXPECT_EQ(trace.find("Exec(COMMIT)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("SQLiteConnection::Exec(BEGIN IMMEDIATE);\n   result: not an error\n"), std::string::npos);
  EXPECT_NE(trace.find("SQLiteConnection::Exec(ROLLBACK);\n   result: not an error\n"), std::string::npos);
  EXPECT_TRUE(Trades().empty());
  EXPECT_EQ(Products().at(0)->supplies, 10);

  trace = Captured([&] {
    ASSERT_TRUE(Succeeded(stock->Begin()));
    EXPECT_EQ(ValueOf(stock->AddTrade(trade_f{0, 1, Price(2.5), 1700000000, 3})), 1);
    EXPECT_TRUE(Succeeded(stock->Commit()));
  });
  EXPECT_EQ(Lines(trace).back(), "   result: not an error");
  EXPECT_EQ(Trades().size(), 1u);

  trace = Captured([&] { EXPECT_TRUE(Succeeded(stock->RemoveTrade(1))); });
  EXPECT_NE(trace.find("SQLiteConnection::Exec(COMMIT);\n   result: cannot commit - no transaction is active\n"),
            std::string::npos);
  EXPECT_TRUE(Trades().empty());
}

}  // namespace
