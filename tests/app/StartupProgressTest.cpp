// Tests of start-up's progress line: nothing for a quick load, how far a long one is, and its end.

#include "app/StartupProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/SQLConnection.h"
#include "app/Stock.h"
#include "kit/app/Message.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"

namespace {

// 3000 products and 10,000 sale lines in the till's schema.
class StartupProgressTest : public ::testing::Test {
public:
  StartupProgressTest()
  {
    { Stock schema(database.c_str()); }
    EXPECT_TRUE(ExecSql(database, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "INSERT INTO products (name, barcode, prize, supplies, valid, insertdate) "
                                  "SELECT 'Ware ' || i, 'B' || i, 1.5, 10, 1, 1100000000 FROM n;"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                                  "INSERT INTO trades (productid, prize, date, number) "
                                  "SELECT 1 + i % 3000, 1.5, 1134946800 + 60 * i, 1 FROM n;"));
  }

  // What the screen was told: "text percent", or "done".
  std::vector<std::string> Shown() const
  {
    std::vector<std::string> lines;
    for (const BMessage& message : told)
      lines.push_back(message.GetBool("done", false) ? std::string("done")
                                                      : std::string(message.GetString("text", "")) + " " +
                                                          std::to_string(message.GetInt32("percent", -1)));
    return lines;
  }
  StartupProgress::Show Screen()
  {
    return [this](const BMessage& progress) {
      EXPECT_EQ(progress.what, DAY_END_PROGRESS);
      told.push_back(progress);
    };
  }
  void Read(SQLiteConnection& connection, const std::string& sql)
  {
    EXPECT_TRUE(Succeeded(connection.ExecRows(sql.c_str(), [](const SQLiteRow&) {})));
  }

  TempDir dir;
  std::string database = dir.File("ladora.db");
  bigtime_t now = 0;
  std::vector<BMessage> told;
};

// Over within half a second: the screen hears nothing, not even that it is over.
TEST_F(StartupProgressTest, AQuickLoadShowsNothing)
{
  SQLiteConnection connection(database.c_str());
  {
    StartupProgress progress(connection, 2000, Screen(), [this] { return now; });
    Read(connection, "SELECT * FROM products");
    now += StartupProgress::kQuiet - 1;
    progress.Step();
    Read(connection, "SELECT * FROM trades WHERE id > 8000");
    progress.Step();
  }
  EXPECT_TRUE(told.empty());
}

// Past half a second, the line says how far the rows read are against every product and the
// recent lines asked for (3000 + 2000 here), once per percentage, below 100 % until it is over.
// The rows counted beforehand are not part of it.
TEST_F(StartupProgressTest, ALongLoadSaysHowFarItIsUntilItIsOver)
{
  SQLiteConnection connection(database.c_str());
  Read(connection, "SELECT * FROM trades");
  StartupProgress progress(connection, 2000, Screen(), [this] { return now; });
  now += StartupProgress::kQuiet;
  progress.Step();
  Read(connection, "SELECT * FROM products WHERE id <= 1000");
  progress.Step();
  Read(connection, "SELECT * FROM products WHERE id > 1000");
  progress.Step();
  progress.Step();
  Read(connection, "SELECT * FROM trades WHERE id > 7000");  // 3000: more than counted
  progress.Done();
  progress.Done();
  const std::string line = kLoadProgressText;
  // The connection's own calls come in between, at every 1024th row it has handed over in all
  // (10,001 before): at 239, 1263, 2287, 3311, 4335 and 5359 rows read.
  EXPECT_EQ(Shown(), (std::vector<std::string>{line + " 0", line + " 4", line + " 20", line + " 25", line + " 45",
                                               line + " 60", line + " 66", line + " 86", line + " 99", "done"}));
}

// With the whole history read at start-up (0), every line counts.
TEST_F(StartupProgressTest, TheWholeHistoryCountsEveryLine)
{
  SQLiteConnection connection(database.c_str());
  StartupProgress progress(connection, 0, Screen(), [this] { return now; });
  now += StartupProgress::kQuiet;
  Read(connection, "SELECT * FROM products");
  progress.Step();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().GetInt32("percent", -1), 23);  // 3000 of 13,000
}

}  // namespace
